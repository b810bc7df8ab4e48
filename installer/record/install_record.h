// The InstallRecord: four text values ("gamedir", "exepath", "instdrv",
// "instopt") under RecordKeyPath below the current user's root key. Key paths
// are relative to that root. No operation shows anything or ends the
// program, and each closes every key it opened before it returns.
#pragma once

// Reads one value of any type into buffer (size bytes) as a zero-terminated
// text. 0 when the key or value is missing or the text does not fit.
int ReadRecordValue(char* buffer, const char* keyPath, const char* valueName, int size);
// Stores text as a text value with its zero byte, creating the key path first.
int WriteRecordValue(const char* text, const char* keyPath, const char* valueName);
int DeleteRecordValue(const char* keyPath, const char* valueName);
// 1 when the key holds values or subkeys and stays; DeleteRecordKey's result
// when it was empty; 0 when it cannot be opened or examined.
int DeleteKeyIfEmpty(const char* keyPath);
int DeleteRecordKey(const char* keyPath);
// The four values (and "madedir", which this installer adds),
// then the record key and the brand key when they are empty.
void DeleteInstallRecord();

// The current user's Start-menu program folder, as the install completion
// and the uninstall both read it; 0 when it cannot be read.
int ReadProgramsFolder(char* buffer, int size);
