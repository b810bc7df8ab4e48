// The installer's text as Windows NT takes it. Inside, every text is
// zero-terminated Shift-JIS bytes (code page 932, whatever the system's code
// page is), so the logic, the install log and the record keep their bytes;
// the Windows side converts at each call of a wide ("W") function.
//
// A UTF-16 unit that code page 932 has no bytes for (a Hangul folder the
// player picks, a profile such as C:\Users\김\, a lone surrogate) is held as
// an escape of two user-defined characters: the first carries the unit's
// high byte, the second its low byte. Both have a lead byte F0-F4 and a
// trail byte 80-FC, so to every byte rule they are ordinary Shift-JIS (no
// trail byte is ASCII, none is 5C), and the log holding them reads the same
// on every locale. The user-defined characters those escapes are made of
// (F080-F48B, between U+E03F and U+E33A) are therefore escaped themselves when Windows
// hands them in, so every UTF-16 text comes back exactly.
#pragma once

typedef unsigned short WideUnit;  // one UTF-16 code unit

enum { kWideEscapeBytes = 4 };

// The UTF-16 of text in out (room for size units, the zero one included):
// its length in units, or -1 when it does not fit, or when text holds bytes
// that are no character of code page 932 (such as a lead byte cut from its
// trail byte), which would name another file than the one meant.
int WideFromText(const char* text, WideUnit* out, int size);

// The same for text that is only shown (a message, a title): bytes that are
// no character show as U+30FB, and a text too long is cut at a character.
// Its length in units; out is always zero-terminated (size >= 1).
int WideFromShownText(const char* text, WideUnit* out, int size);

// The installer's text of a UTF-16 text: its length in bytes, or -1 when it
// does not fit in size bytes with the zero byte; a text is never cut.
int TextFromWide(const WideUnit* wide, char* out, int size);
