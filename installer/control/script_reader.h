// The tokenizer that install.txt and the file lists share. Each op takes a
// position in a zero-terminated text and returns how many bytes it consumed;
// malformed input ends the program through ReportFatal.
//
// ReadWord and ReadQuoted copy into a field of outSize bytes. A word or value
// that does not fit (more than outSize - 1 bytes) ends the program with the
// message tooLong instead of running past the field.
#pragma once

int SkipBlanks(const char* text);
int ReadWord(const char* text, char* out, int outSize, const char* tooLong);
int ReadQuoted(const char* text, char* out, int outSize, const char* tooLong);
int ExpectComma(const char* text);
int ExpectArrow(const char* text);

// Where the last malformed token stood (the byte the op stopped at, or the
// start of a word or quoted string that did not fit or was not closed), set
// just before the op ends the program. Nothing in the installer reads it; a
// checker that catches the fatal end uses it to name the place.
extern const char* ScriptFaultAt;
