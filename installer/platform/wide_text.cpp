#include "wide_text.h"

#include "shift_jis.h"

namespace {

// Escape values 0-255 carry a high byte, 256-511 a low byte; each is one
// user-defined character, 125 to a lead byte over the trail bytes 80-FC.
const int kEscapeTrails = 125;

void PutEscape(int value, char* out) {
  out[0] = (char)(0xF0 + value / kEscapeTrails);
  out[1] = (char)(0x80 + value % kEscapeTrails);
}

// The escape value of the two bytes at text, or -1 when they are none.
int EscapeAt(const char* text) {
  unsigned char lead = (unsigned char)text[0], trail = (unsigned char)text[1];
  if (lead < 0xF0 || lead > 0xF4 || trail < 0x80 || trail > 0xFC) return -1;
  int value = (lead - 0xF0) * kEscapeTrails + trail - 0x80;
  return value < 512 ? value : -1;
}

// One character of text: its unit and the bytes it takes, 0 at the end or
// at bytes that are no character.
int DecodeAt(const char* text, WideUnit* unit) {
  int high = EscapeAt(text);
  if (high >= 0 && high < 256) {
    int low = EscapeAt(text + 2);
    if (low >= 256) {
      *unit = (WideUnit)(high << 8 | (low - 256));
      return 4;
    }
  }
  return ShiftJisDecodeChar(text, unit);
}

int Decode(const char* text, WideUnit* out, int size, int shown) {
  if (size < 1) return -1;
  int n = 0;
  for (int i = 0; text[i] != 0;) {
    WideUnit unit;
    int taken = DecodeAt(text + i, &unit);
    if (taken == 0) {
      if (!shown) return -1;
      unit = 0x30FB;  // KATAKANA MIDDLE DOT, as Windows shows what it cannot read
      unsigned char trail = (unsigned char)text[i + 1];
      int pair = ShiftJisIsLeadByte((unsigned char)text[i]) && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
      taken = pair ? 2 : 1;
    }
    if (n + 1 >= size) {
      if (!shown) return -1;
      break;
    }
    out[n++] = unit;
    i += taken;
  }
  out[n] = 0;
  return n;
}

}  // namespace

int WideFromText(const char* text, WideUnit* out, int size) { return Decode(text, out, size, 0); }

int WideFromShownText(const char* text, WideUnit* out, int size) { return Decode(text, out, size, 1); }

int TextFromWide(const WideUnit* wide, char* out, int size) {
  int n = 0;
  for (int i = 0; wide[i] != 0; ++i) {
    char bytes[kWideEscapeBytes];
    int length = ShiftJisEncodeChar(wide[i], bytes);
    if (length == 2 && EscapeAt(bytes) >= 0) length = 0;  // the escapes' own characters
    if (length == 0) {
      PutEscape(wide[i] >> 8, bytes);
      PutEscape(256 + (wide[i] & 0xFF), bytes + 2);
      length = kWideEscapeBytes;
    }
    if (n + length >= size) return -1;
    for (int k = 0; k < length; ++k) out[n++] = bytes[k];
  }
  if (size < 1) return -1;
  out[n] = 0;
  return n;
}
