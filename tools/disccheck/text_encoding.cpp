#include "text_encoding.h"

#include <stdio.h>

#include "code_page.h"
#include "host_files.h"

namespace {

// Bytes of the well-formed UTF-8 sequence at i, or 0.
size_t Utf8Length(const std::string& s, size_t i) {
  unsigned char c = (unsigned char)s[i];
  if (c < 0x80) return 1;
  size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if (((unsigned char)s[i + k] & 0xC0) != 0x80) return 0;
  unsigned char d = (unsigned char)s[i + 1];
  // Overlong forms, surrogates and code points past U+10FFFF.
  if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))
    return 0;
  return n;
}

std::string LooksLike(const std::string& text) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return "UTF-8 with a byte-order mark";
  if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0) return "UTF-16";
  if (IsUtf8(text)) return "UTF-8";
  // EUC-JP: every byte above 0x7F in a pair of 0xA1-0xFE bytes, or behind 0x8E.
  bool euc = true;
  for (size_t i = 0; i < text.size() && euc; ++i) {
    unsigned char c = (unsigned char)text[i];
    if (c < 0x80) continue;
    unsigned char d = i + 1 < text.size() ? (unsigned char)text[i + 1] : 0;
    euc = (c == 0x8E && d >= 0xA1 && d <= 0xDF) || (c >= 0xA1 && c <= 0xFE && d >= 0xA1 && d <= 0xFE);
    ++i;
  }
  return euc ? "EUC-JP" : "";
}

// Bytes of the character at i, in the encoding the text looks like.
size_t StepIn(const std::string& text, size_t i, const std::string& looksLike) {
  if (looksLike.compare(0, 5, "UTF-8") == 0) {
    size_t n = Utf8Length(text, i);
    return n ? n : 1;
  }
  if (looksLike == "UTF-16") return i + 1 < text.size() ? 2 : 1;
  if (looksLike == "EUC-JP") return (unsigned char)text[i] >= 0x80 && i + 1 < text.size() ? 2 : 1;
  return CharacterLength(text.c_str() + i);
}

}  // namespace

bool IsUtf8(const std::string& text) {
  for (size_t i = 0, n; i < text.size(); i += n)
    if ((n = Utf8Length(text, i)) == 0) return false;
  return true;
}

std::string ShownUtf8(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8Length(text, i);
    if (n) {
      shown.append(text, i, n);
      i += n;
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "<%02X>", (unsigned char)text[i++]);
      shown += hex;
    }
  }
  return shown;
}

bool FindCp932Fault(const std::string& text, EncodingFault* fault) {
  if (IsCp932(text)) return false;
  // The first line that does not convert, then its first character that does not.
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    if (end >= text.size() || !IsCp932(text.substr(start, end - start))) break;
    start = end;
  }
  size_t at = start;
  while (at < text.size()) {
    size_t n = (size_t)CharacterLength(text.c_str() + at);
    if (at + n > text.size()) n = text.size() - at;
    if (!IsCp932(text.substr(at, n))) break;
    at += n;
  }
  if (at >= text.size()) at = start;  // only the whole line fails to convert
  *fault = EncodingFault();
  fault->offset = at;
  fault->looksLike = LooksLike(text);
  fault->line = 1;
  for (size_t i = 0; i < start; ++i)
    if (text[i] == '\n') ++fault->line;
  fault->column = 1;
  // The character the sequence begins in: in a UTF-8 file that is often
  // one whose first bytes pass for a Shift-JIS character.
  for (size_t i = start, n; i < at && i + (n = StepIn(text, i, fault->looksLike)) <= at; i += n) ++fault->column;
  size_t n = (size_t)CharacterLength(text.c_str() + at);
  for (size_t k = 0; k < n && at + k < text.size(); ++k) {
    char hex[4];
    snprintf(hex, sizeof hex, "%s%02X", k ? " " : "", (unsigned char)text[at + k]);
    fault->bytes += hex;
  }
  return true;
}
