// The bland and the title each name a registry key (software\<bland>\<title>),
// which the record is written below and the uninstall deletes again.
#pragma once

// 1 when the registry takes text as a key path: no empty part (so no
// backslash at either end nor two together), no control character, and
// every byte part of a character of code page 932 (no lead byte alone or
// before a byte that makes no character with it). A backslash inside is a
// key below a key, as it always was.
int IsRecordKeyName(const char* text);

// Ends the program, naming the install.txt statement, when the bland or the
// title names no key: before anything of the installation is made.
void RefuseUnfitRecordKeyNames();
