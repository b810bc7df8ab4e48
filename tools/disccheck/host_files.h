// The checking machine's own files, read only, and the text encodings the
// report needs: the disc as the host stores it (UTF-8 names on Linux, UTF-16
// on Windows), the installer's world in code page 932.
#pragma once
#include <stdio.h>

#include <string>
#include <vector>

struct HostEntry {
  std::string host;  // the name as the host path needs it (UTF-8)
  std::string name;  // the name as the installer sees it, in code page 932
  bool folder;
  bool inCodePage;   // false: characters that code page 932 lacks stand as '?' in name
};

enum HostKindOf { kHostMissing, kHostFile, kHostFolder };

HostKindOf HostKind(const std::string& path);
// The entries of a folder, without "." and "..", in the host's order.
bool HostList(const std::string& folder, std::vector<HostEntry>* entries);
FILE* HostOpen(const std::string& path);  // binary, for reading
long long HostFileSize(const std::string& path);  // -1 for no file
std::string HostJoin(const std::string& folder, const std::string& name);

// Code page 932 <-> UTF-8, exactly as Windows maps it and both ways: a
// character the target lacks, or one that would not come back as itself,
// becomes '?' and the result is false.
bool Cp932FromUtf8(const std::string& utf8, std::string* cp932);
bool Utf8FromCp932(const std::string& cp932, std::string* utf8);
std::string Utf8(const std::string& cp932);
// The length of the well-formed UTF-8 sequence at text[at] and its code
// point; 0 for one that is not (cut, overlong, a surrogate).
size_t Utf8SequenceAt(const std::string& text, size_t at, unsigned* code);
// The first character of a UTF-8 text that code page 932 does not hold
// both ways, as "U+2212 "−" (character 6)"; "" when there is none.
std::string FirstCharacterNotInCp932(const std::string& utf8);
// True when every byte sequence of text is a character of code page 932.
bool IsCp932(const std::string& text);

// A command-line argument as UTF-8 (Windows hands them in the ANSI code page).
std::string ArgumentAsUtf8(const char* argument);
// Report text as the console shows it: UTF-8 on Linux, the ANSI code page
// (Shift-JIS on the target systems) on Windows.
std::string ConsoleText(const std::string& utf8);
