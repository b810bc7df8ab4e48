/*
 * Converts text from UTF-8 to code page 932 one character at a time, stopping at the first that
 * fails; its position in the message counts characters from 1, not bytes.
 */
#include "shift_jis_text.h"

#include <stdio.h>

#include "host_files.h"

bool ShiftJisFromUtf8(const std::string& utf8, std::string* cp932, std::string* why) {
  cp932->clear();
  size_t character = 1;
  for (size_t at = 0; at < utf8.size(); ++character) {
    unsigned code = 0;
    size_t length = Utf8SequenceAt(utf8, at, &code);
    if (length == 0) {
      char text[96];
      snprintf(text, sizeof text, "byte 0x%02X at character %zu is not UTF-8", (unsigned char)utf8[at], character);
      *why = text;
      return false;
    }
    std::string sequence = utf8.substr(at, length), converted;
    // U+0000 is refused before any conversion is tried, and its message shows empty quotes between
    // code and position.
    if (code == 0 || !Cp932FromUtf8(sequence, &converted)) {
      char text[160];
      snprintf(text, sizeof text,
               "U+%04X \"%s\" at character %zu is not in code page 932 (none of its codes reads back as this "
               "character)",
               code, code == 0 ? "" : sequence.c_str(), character);
      *why = text;
      return false;
    }
    *cp932 += converted;
    at += length;
  }
  return true;
}
