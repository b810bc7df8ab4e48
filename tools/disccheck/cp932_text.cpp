// Code page 932 <-> UTF-8 through the installer's own table, on every host:
// a name counts as Shift-JIS only when it comes back as itself, so a
// character that Windows would write as another one (U+2212 as the
// full-width minus, U+301C as the full-width tilde, U+00A5 as the backslash)
// is no character of it here either.
#include <stdio.h>

#include "host_files.h"
#include "shift_jis.h"

namespace {

// The code point a well-formed UTF-8 sequence at text[at] stands for and its
// length; 0 for a sequence that is not (a stray continuation byte, a cut
// sequence, an overlong form, a surrogate, past U+10FFFF).
size_t DecodeUtf8(const std::string& text, size_t at, unsigned* code) {
  unsigned char lead = (unsigned char)text[at];
  size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  unsigned value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char c = (unsigned char)text[at + i];
    if ((c & 0xC0) != 0x80) return 0;
    value = value << 6 | (c & 0x3F);
  }
  static const unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

void AppendUtf8(unsigned code, std::string* out) {
  if (code < 0x80) {
    out->push_back((char)code);
  } else if (code < 0x800) {
    out->push_back((char)(0xC0 | code >> 6));
    out->push_back((char)(0x80 | (code & 0x3F)));
  } else {
    out->push_back((char)(0xE0 | code >> 12));
    out->push_back((char)(0x80 | (code >> 6 & 0x3F)));
    out->push_back((char)(0x80 | (code & 0x3F)));
  }
}

}  // namespace

size_t Utf8SequenceAt(const std::string& text, size_t at, unsigned* code) { return DecodeUtf8(text, at, code); }

bool Cp932FromUtf8(const std::string& utf8, std::string* cp932) {
  cp932->clear();
  bool whole = true;
  for (size_t at = 0; at < utf8.size();) {
    unsigned code = 0;
    size_t length = DecodeUtf8(utf8, at, &code);
    char bytes[2];
    int n = length != 0 && code <= 0xFFFF ? ShiftJisEncodeChar((unsigned short)code, bytes) : 0;
    // The zero character ends a Windows text: no name holds it.
    if (n == 0) {
      whole = false;
      cp932->push_back('?');
    } else {
      cp932->append(bytes, n);
    }
    at += length ? length : 1;
  }
  return whole;
}

bool Utf8FromCp932(const std::string& cp932, std::string* utf8) {
  utf8->clear();
  bool whole = true;
  for (size_t at = 0; at < cp932.size();) {
    unsigned short unit = 0;
    int n = cp932[at] == 0 ? 1 : ShiftJisDecodeChar(cp932.c_str() + at, &unit);
    if (n == 0) {
      whole = false;
      utf8->push_back('?');
      at += 1;
      continue;
    }
    AppendUtf8(unit, utf8);
    at += n;
  }
  return whole;
}

std::string FirstCharacterNotInCp932(const std::string& utf8) {
  size_t character = 1;
  for (size_t at = 0; at < utf8.size(); ++character) {
    unsigned code = 0;
    size_t length = DecodeUtf8(utf8, at, &code);
    char bytes[2], shown[96];
    if (length == 0) {
      snprintf(shown, sizeof shown, "the byte 0x%02X (character %zu), which is not UTF-8", (unsigned char)utf8[at],
               character);
      return shown;
    }
    if (code == 0 || code > 0xFFFF || ShiftJisEncodeChar((unsigned short)code, bytes) == 0) {
      snprintf(shown, sizeof shown, "U+%04X \"%s\" (character %zu)", code, utf8.substr(at, length).c_str(), character);
      return shown;
    }
    at += length;
  }
  return "";
}

bool IsCp932(const std::string& text) {
  std::string utf8;
  return Utf8FromCp932(text, &utf8);
}
