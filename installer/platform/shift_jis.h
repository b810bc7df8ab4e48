// Code page 932 as Windows maps it, whatever the system's own code page is:
// the control files, the messages and the install log are Shift-JIS on every
// player's machine, and the tools check names against the same table.
#pragma once

// 81-9F and E0-FC: the byte and the one after it are one character.
int ShiftJisIsLeadByte(unsigned char byte);

// The character text starts with: its UTF-16 unit in *unit, and the bytes it
// takes (1 or 2). 0 at the zero byte, and where the bytes are no character
// of code page 932 (a lead byte whose trail is unmapped or missing).
int ShiftJisDecodeChar(const char* text, unsigned short* unit);

// The bytes of code page 932 (1 or 2, written to bytes) that decode to
// exactly this unit; 0 when there are none (and for the zero unit, which
// ends a text). Characters that Windows only
// best-fits (U+2212 MINUS SIGN to FF0D's code, U+00A5 YEN SIGN to 5C, ...)
// have none: they would not come back as themselves.
int ShiftJisEncodeChar(unsigned short unit, char* bytes);
