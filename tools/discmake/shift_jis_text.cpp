#include "shift_jis_text.h"

#include <stdio.h>

#include "host_files.h"

namespace {

// Bytes of the UTF-8 sequence that starts with lead; 0 for a byte no
// sequence starts with.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

unsigned CodePoint(const std::string& sequence) {
  unsigned char lead = sequence[0];
  if (sequence.size() == 1) return lead;
  unsigned value = lead & (0x7F >> sequence.size());
  for (size_t i = 1; i < sequence.size(); ++i) value = (value << 6) | (sequence[i] & 0x3F);
  return value;
}

}  // namespace

bool ShiftJisFromUtf8(const std::string& utf8, std::string* cp932, std::string* why) {
  cp932->clear();
  size_t character = 1;
  for (size_t at = 0; at < utf8.size(); at += SequenceLength(utf8[at]), ++character) {
    size_t length = SequenceLength(utf8[at]);
    bool whole = length != 0 && at + length <= utf8.size();
    for (size_t i = 1; whole && i < length; ++i) whole = ((unsigned char)utf8[at + i] & 0xC0) == 0x80;
    if (!whole) {
      char text[96];
      snprintf(text, sizeof text, "byte 0x%02X at character %zu is not UTF-8", (unsigned char)utf8[at], character);
      *why = text;
      return false;
    }
    std::string sequence = utf8.substr(at, length), converted;
    if (!Cp932FromUtf8(sequence, &converted)) {
      char text[96];
      snprintf(text, sizeof text, "U+%04X \"%s\" at character %zu is not in code page 932", CodePoint(sequence),
               sequence.c_str(), character);
      *why = text;
      return false;
    }
    *cp932 += converted;
  }
  return true;
}
