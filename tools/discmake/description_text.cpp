#include "description_text.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "host_files.h"

namespace {

struct Place {
  int line = 1, column = 1;
};

std::string At(const Place& p, const std::string& what) {
  return std::to_string(p.line) + ":" + std::to_string(p.column) + ": " + what;
}

std::string CodePoint(unsigned code, const std::string& text) {
  char shown[32];
  snprintf(shown, sizeof shown, "U+%04X", code);
  return std::string(shown) + (code >= 0x20 && code != 0x7F ? " \"" + text + "\"" : "");
}

bool StartsWith(const std::string& text, size_t at, const char* what) { return text.compare(at, strlen(what), what) == 0; }

}  // namespace

bool CheckDescriptionText(const std::string& text, std::string* why) {
  // Every character's place first: the file must be UTF-8 all through.
  Place place;
  std::vector<Place> places(text.size() + 1);
  for (size_t at = 0; at < text.size();) {
    unsigned code = 0;
    size_t length = Utf8SequenceAt(text, at, &code);
    if (length == 0) {
      char shown[64];
      snprintf(shown, sizeof shown, "the byte 0x%02X is not UTF-8", (unsigned char)text[at]);
      *why = At(place, shown);
      return false;
    }
    for (size_t i = 0; i < length; ++i) places[at + i] = place;
    if (code == '\n') {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
    at += length;
  }
  places[text.size()] = place;

  // Then what lies outside strings and comments, behind a byte-order mark.
  enum { kOutside, kComment, kBasic, kLiteral, kMultiBasic, kMultiLiteral } state = kOutside;
  for (size_t at = StartsWith(text, 0, "\xEF\xBB\xBF") ? 3 : 0; at < text.size();) {
    char c = text[at];
    switch (state) {
      case kOutside:
        if (c == '#') {
          state = kComment;
        } else if (StartsWith(text, at, "\"\"\"")) {
          state = kMultiBasic;
          at += 2;
        } else if (StartsWith(text, at, "'''")) {
          state = kMultiLiteral;
          at += 2;
        } else if (c == '"') {
          state = kBasic;
        } else if (c == '\'') {
          state = kLiteral;
        } else if ((unsigned char)c >= 0x80) {
          unsigned code = 0;
          size_t length = Utf8SequenceAt(text, at, &code);
          *why = At(places[at], CodePoint(code, text.substr(at, length)) +
                                    " stands outside a string: a description has only ASCII there (keys, = , [ ] { "
                                    "} and values); put texts in double quotes");
          return false;
        }
        break;
      case kComment:
        if (c == '\n') state = kOutside;
        break;
      case kBasic:
        if (c == '\\' && at + 1 < text.size() && text[at + 1] != '\n')
          ++at;
        else if (c == '"' || c == '\n')
          state = kOutside;  // an unclosed string is the reader's to name
        break;
      case kLiteral:
        if (c == '\'' || c == '\n') state = kOutside;
        break;
      case kMultiBasic:
        if (c == '\\' && at + 1 < text.size()) {
          ++at;
        } else if (StartsWith(text, at, "\"\"\"")) {
          // Up to two quotes before the closing three belong to the text.
          at += 2;
          while (at + 1 < text.size() && text[at + 1] == '"') ++at;
          state = kOutside;
        }
        break;
      case kMultiLiteral:
        if (StartsWith(text, at, "'''")) {
          at += 2;
          while (at + 1 < text.size() && text[at + 1] == '\'') ++at;
          state = kOutside;
        }
        break;
    }
    ++at;
  }
  return true;
}
