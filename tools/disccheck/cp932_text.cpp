// Code page 932 <-> UTF-8 by the installer's own table (shift_jis.h), on
// Linux and on Windows alike: what the tools call Shift-JIS is exactly what
// the installer reads, whatever tables the host's iconv or Windows carries.
#include "host_files.h"
#include "shift_jis.h"

namespace {

void PutUtf8(unsigned unit, std::string* out) {
  if (unit < 0x80) {
    out->push_back((char)unit);
  } else if (unit < 0x800) {
    out->push_back((char)(0xC0 | unit >> 6));
    out->push_back((char)(0x80 | (unit & 0x3F)));
  } else {
    out->push_back((char)(0xE0 | unit >> 12));
    out->push_back((char)(0x80 | ((unit >> 6) & 0x3F)));
    out->push_back((char)(0x80 | (unit & 0x3F)));
  }
}

// The code point of the UTF-8 sequence at text[at] and its length; length 0
// for bytes that are no whole, shortest sequence.
unsigned TakeUtf8(const std::string& text, size_t at, size_t* length) {
  unsigned char lead = (unsigned char)text[at];
  size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                                : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  *length = 0;
  if (n == 0 || at + n > text.size()) return 0;
  unsigned value = n == 1 ? lead : lead & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    unsigned char c = (unsigned char)text[at + i];
    if ((c & 0xC0) != 0x80) return 0;
    value = value << 6 | (c & 0x3F);
  }
  static const unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *length = n;
  return value;
}

}  // namespace

bool Cp932FromUtf8(const std::string& utf8, std::string* cp932) {
  cp932->clear();
  bool whole = true;
  for (size_t at = 0; at < utf8.size();) {
    size_t length;
    unsigned value = TakeUtf8(utf8, at, &length);
    char bytes[2];
    int n = length && value > 0 && value <= 0xFFFF ? ShiftJisEncodeChar((unsigned short)value, bytes) : 0;
    if (length == 0 && utf8[at] == 0) n = 1, bytes[0] = 0, length = 1;
    if (n == 0) {
      // A character code page 932 lacks: one '?' for it, then go on.
      whole = false;
      cp932->push_back('?');
      at += length ? length : 1;
      continue;
    }
    cp932->append(bytes, n);
    at += length;
  }
  return whole;
}

bool Utf8FromCp932(const std::string& cp932, std::string* utf8) {
  utf8->clear();
  bool whole = true;
  for (size_t at = 0; at < cp932.size();) {
    unsigned short unit;
    int n = cp932[at] == 0 ? 1 : ShiftJisDecodeChar(cp932.c_str() + at, &unit);
    if (cp932[at] == 0) unit = 0;
    if (n == 0) {
      whole = false;
      utf8->push_back('?');
      ++at;
      continue;
    }
    PutUtf8(unit, utf8);
    at += n;
  }
  return whole;
}

bool IsCp932(const std::string& text) {
  std::string utf8;
  return Utf8FromCp932(text, &utf8);
}
