// Which bytes start a double-byte character in the process's multibyte code
// page, so that a trail byte of 0x5C is never taken for a backslash.
#pragma once

class CodePage {
 public:
  virtual ~CodePage() {}
  virtual int IsLeadByte(unsigned char byte) = 0;
};

// The classifier in use: the system's on Windows once the program has set
// it, code page 932 until then and in native tests.
CodePage& CurrentCodePage();
void UseCodePage(CodePage* codePage);

CodePage* ShiftJisCodePage();  // code page 932, independent of the system

// Bytes of the character that text starts with under the current code page:
// 2 for a lead byte with a trail byte behind it, else 1. Stepping by it never
// takes a trail byte of 0x5C for a backslash, nor steps past the zero byte.
int CharacterLength(const char* text);
