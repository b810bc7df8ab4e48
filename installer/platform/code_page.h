// Which bytes start a double-byte character. The installer's text (control
// files, messages, the install log) is Shift-JIS on every player's system, so
// this is code page 932's rule always, never the system's: on an English or
// Korean Windows a trail byte of 0x5C is still no backslash.
#pragma once

class CodePage {
 public:
  virtual ~CodePage() {}
  virtual int IsLeadByte(unsigned char byte) = 0;
};

CodePage& CurrentCodePage();  // code page 932, the only one
CodePage* ShiftJisCodePage();

// Bytes of the character that text starts with: 2 for a lead byte with a
// trail byte behind it, else 1. Stepping by it never takes a trail byte of
// 0x5C for a backslash, nor steps past the zero byte.
int CharacterLength(const char* text);
