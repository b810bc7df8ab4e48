/*
 * Rewrites a UTF-8 description as pure ASCII with the same string values, and remembers where each
 * byte came from. Prepare walks the text once as a state machine over comments and four kinds of
 * strings and hands each piece to Emit, which fills the output, the column map and the line starts
 * together. Literal strings become double-quoted ones, and characters beyond ASCII become escapes
 * inside strings. Newlines are neither added nor dropped, so line numbers stay the same; only
 * columns need OriginalColumn, which answers for the latest Prepare.
 */
#include "description_text.h"

#include <stdio.h>
#include <string.h>

#include "host_files.h"

namespace {

// Control characters are given by number alone, as they would not show in a message.
std::string CodePoint(unsigned code, const std::string& text) {
  char shown[32];
  snprintf(shown, sizeof shown, "U+%04X", code);
  return std::string(shown) + (code >= 0x20 && code != 0x7F ? " \"" + text + "\"" : "");
}

std::string Escaped(unsigned code) {
  char text[16];
  snprintf(text, sizeof text, code <= 0xFFFF ? "\\u%04X" : "\\U%08X", code);
  return text;
}

}  // namespace

// Every byte gets the same source column, so columns_ stays as long as ascii_ and one index serves
// both.
void DescriptionText::Emit(const std::string& bytes, int column) {
  for (char c : bytes) {
    ascii_ += c;
    columns_.push_back(column);
    if (c == '\n') lineStarts_.push_back(ascii_.size());
  }
}

int DescriptionText::OriginalColumn(int line, int column) const {
  if (line < 1 || (size_t)line > lineStarts_.size() || column < 1) return column;
  size_t at = lineStarts_[line - 1] + (size_t)column - 1;
  return at < columns_.size() ? columns_[at] : column;
}

bool DescriptionText::Prepare(const std::string& text, std::string* why) {
  ascii_.clear();
  columns_.clear();
  lineStarts_.assign(1, 0);
  enum { kOutside, kComment, kBasic, kLiteral, kMultiBasic, kMultiLiteral } state = kOutside;
  int line = 1, column = 1;
  bool closedLast = false;  // what was emitted last closed a literal string
  // Reads line and column at the time of the call, so they must still point at the character in
  // question.
  auto fault = [&](const std::string& what) {
    *why = std::to_string(line) + ":" + std::to_string(column) + ": " + what;
    return false;
  };
  auto run = [&](size_t at, char quote) {
    size_t n = 0;
    while (at + n < text.size() && text[at + n] == quote) ++n;
    return n;
  };
  // The byte-order mark is skipped before counting, so the character behind it is at column 1.
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < text.size()) {
    unsigned code = 0;
    size_t length = Utf8SequenceAt(text, at, &code);
    if (length == 0) {
      char shown[64];
      snprintf(shown, sizeof shown, "the byte 0x%02X is not UTF-8", (unsigned char)text[at]);
      return fault(shown);
    }
    std::string character = text.substr(at, length);
    bool ascii = code < 0x80;
    // A literal string's quotes become double quotes: where one would meet a
    // double quote of the text (always a fault there), a blank keeps them
    // apart, so that they do not make a quote of three.
    bool converted = false;
    // Taken before the switch changes state: together with converted it tells an opening quote
    // from a closing one.
    const bool opening = state == kOutside;
    int here = column;
    size_t next = at + length;
    switch (state) {
      case kOutside:
        if (code == '#') {
          state = kComment;
        } else if (code == '"' && run(at, '"') >= 3) {
          state = kMultiBasic;
          character = "\"\"\"";
          next = at + 3;
        } else if (code == '\'' && run(at, '\'') >= 3) {
          state = kMultiLiteral;
          character = "\"\"\"";
          next = at + 3;
          converted = true;
        } else if (code == '"') {
          state = kBasic;
        } else if (code == '\'') {
          state = kLiteral;
          character = "\"";
          converted = true;
        } else if (!ascii) {
          return fault(CodePoint(code, character) +
                       " stands outside a string: a description has only ASCII there (keys, = , [ ] { } and "
                       "values); put texts in double quotes");
        }
        break;
      case kComment:
        if (code == '\n') state = kOutside;
        if (!ascii) character = "?";
        break;
      case kBasic:
      case kMultiBasic:
        if (code == '\\' && at + 1 < text.size()) {
          // An escape: the character behind it goes as it is, or as one no
          // escape takes, so that the reader refuses it as it would.
          unsigned escaped = 0;
          size_t escapedLength = Utf8SequenceAt(text, at + 1, &escaped);
          if (escapedLength == 0) {
            ++column;
            at += 1;
            continue;  // named as not UTF-8 at the next turn
          }
          // The pair is taken in one step, so an escaped quote or backslash cannot close the
          // string.
          character = "\\" + (escaped < 0x80 ? text.substr(at + 1, 1) : std::string("?"));
          next = at + 1 + escapedLength;
          // Emitted in two parts, as each has its own column; the continue skips the counting
          // below, so line and column are set here.
          if (escaped == '\n') {
            Emit("\\", here);
            Emit("\n", here + 1);
            ++line;
            column = 1;
            at = next;
            continue;
          }
        } else if (state == kBasic && (code == '"' || code == '\n')) {
          state = kOutside;  // an unclosed string is the reader's to name
        } else if (state == kMultiBasic && code == '"' && run(at, '"') >= 3) {
          // Up to two quotes before the closing three belong to the text.
          size_t quotes = run(at, '"');
          character = std::string(quotes, '"');
          next = at + quotes;
          state = kOutside;
        } else if (!ascii) {
          character = Escaped(code);
        }
        break;
      case kLiteral:
      case kMultiLiteral:
        if (state == kLiteral && (code == '\'' || code == '\n')) {
          character = code == '\'' ? "\"" : "\n";
          converted = code == '\'';
          state = kOutside;
        } else if (state == kMultiLiteral && code == '\'' && run(at, '\'') >= 3) {
          size_t quotes = run(at, '\'');
          if (quotes > 5) return fault("more than five single quotes end a multi-line literal string");
          // The closing three are converted and the one or two before them stay text: five single
          // quotes become two of them and """.
          character = std::string(quotes - 3, '\'') + "\"\"\"";
          next = at + quotes;
          state = kOutside;
          converted = true;
        } else if (code == '\\' || code == '"') {
          // A backslash is plain text in a literal string, so 'C:\a' has to become "C:\\a".
          character = "\\" + character;  // the same value in a basic string
        } else if (!ascii) {
          character = Escaped(code);
        }
        break;
    }
    bool meets = !ascii_.empty() && ascii_.back() == '"' && character[0] == '"';
    // So "a"'b' becomes "a" "b". The blank takes the column of the character behind it.
    if (meets && ((converted && opening) || closedLast)) Emit(" ", here);
    closedLast = converted && !opening;
    Emit(character, here);
    // Counts over the source and not the output: a character of three bytes is one column, however
    // long its escape is.
    for (size_t i = at; i < next;) {
      unsigned c = 0;
      size_t n = Utf8SequenceAt(text, i, &c);
      if (n == 0) n = 1;
      if (c == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
      i += n;
    }
    at = next;
  }
  return true;
}
