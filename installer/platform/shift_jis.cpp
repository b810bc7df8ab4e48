#include "shift_jis.h"

namespace {

const unsigned short kDoubleByte[] = {
#include "shift_jis_table.inc"
};
const int kTrails = 188;  // 40-7E and 80-FC

int LeadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }

int TrailIndex(unsigned char trail) {
  if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;
  if (trail >= 0x80 && trail <= 0xFC) return trail - 0x80 + 63;
  return -1;
}

// The single bytes that are not ASCII: the half-width katakana and the few
// bytes Windows maps into the private use area.
unsigned short SingleByte(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xA1 && byte <= 0xDF) return (unsigned short)(0xFF61 + byte - 0xA1);
  if (byte == 0x80) return 0x0080;
  if (byte == 0xA0) return 0xF8F0;
  return (unsigned short)(0xF8F1 + byte - 0xFD);  // FD-FF
}

// Code page 932 from UTF-16, built once from the decoding table. Where a
// character has several codes, Windows writes the lowest, except that the
// NEC selection of IBM extensions (lead bytes ED, EE) gives way to IBM's own
// codes (FA-FC).
struct EncodeTable {
  unsigned short code[65536];
  EncodeTable() {
    for (int i = 0; i < 65536; ++i) code[i] = 0;
    for (int byte = 0; byte < 0x100; ++byte)
      if (!ShiftJisIsLeadByte((unsigned char)byte)) code[SingleByte((unsigned char)byte)] = (unsigned short)byte;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!ShiftJisIsLeadByte((unsigned char)lead)) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        int t = TrailIndex((unsigned char)trail);
        if (t < 0) continue;
        unsigned short unit = kDoubleByte[LeadIndex((unsigned char)lead) * kTrails + t];
        if (unit == 0) continue;
        unsigned short had = code[unit];
        int hadNecIbm = (had >> 8) == 0xED || (had >> 8) == 0xEE;
        if (had == 0 || (hadNecIbm && lead >= 0xFA)) code[unit] = (unsigned short)(lead << 8 | trail);
      }
    }
    code[0] = 0;
  }
};

const EncodeTable& TheEncodeTable() {
  static EncodeTable table;
  return table;
}

}  // namespace

int ShiftJisIsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

int ShiftJisDecodeChar(const char* text, unsigned short* unit) {
  unsigned char first = (unsigned char)text[0];
  if (first == 0) return 0;
  if (!ShiftJisIsLeadByte(first)) {
    *unit = SingleByte(first);
    return 1;
  }
  int t = TrailIndex((unsigned char)text[1]);
  if (t < 0) return 0;
  unsigned short found = kDoubleByte[LeadIndex(first) * kTrails + t];
  if (found == 0) return 0;
  *unit = found;
  return 2;
}

int ShiftJisEncodeChar(unsigned short unit, char* bytes) {
  unsigned short code = TheEncodeTable().code[unit];
  if (code == 0) return 0;
  if (code < 0x100) {
    bytes[0] = (char)code;
    return 1;
  }
  bytes[0] = (char)(code >> 8);
  bytes[1] = (char)(code & 0xFF);
  return 2;
}
