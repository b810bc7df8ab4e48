/*
 * Parses a scene script into an array of statements, stopping at the first fault with its code and
 * line. ReadSceneScript cuts the text at line feeds and wraps each line in a LineReader;
 * ReadStatement then takes the keyword and its arguments from that reader, whose methods share one
 * position and move it forward. Statements are checked here, so the player can run them without
 * parsing anything again.
 */
#include "scene_script.h"

#include <string.h>

namespace {

// These are the Shift-JIS byte ranges. A trail byte may equal an ASCII character such as the
// backslash, which is why text is stepped through by character.
int IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
int IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// One line of the script, read left to right.
struct LineReader {
  const char* at;
  const char* end;  // the line end (or the text's end), not included

  void SkipBlanks() {
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\r')) ++at;
  }
  // A semicolon starts a comment, so a line with nothing before it counts as empty.
  int AtEnd() {
    SkipBlanks();
    return at == end || *at == ';';
  }
  // A keyword of lower-case letters; its length, 0 when there is none.
  size_t Word(const char** word) {
    SkipBlanks();
    *word = at;
    while (at < end && *at >= 'a' && *at <= 'z') ++at;
    return (size_t)(at - *word);
  }
  // Writes to out only after all checks pass. Searching bytewise for the closing quote works
  // because 0x22 is below the trail-byte range.
  int Quoted(char* out, size_t size) {
    SkipBlanks();
    if (at == end || *at != '"') return kSceneExpectedText;
    ++at;
    const char* start = at;
    while (at < end && *at != '"') ++at;
    if (at == end) return kSceneUnendedText;
    const size_t length = (size_t)(at - start);
    ++at;
    // Equality fails too, as the terminator needs the last byte.
    if (length >= size) return kSceneTextTooLong;
    for (size_t i = 0; i < length; ++i) {
      const unsigned char c = (unsigned char)start[i];
      if (c < 0x20 && c != '\t') return kSceneControlCharacter;
      if (c == 0x7F) return kSceneControlCharacter;
      if (IsLeadByte(c)) {
        // A lead byte without its trail byte would make code that steps by character, such as
        // IsPictureName, jump over the terminator.
        if (i + 1 == length || !IsTrailByte((unsigned char)start[i + 1])) return kSceneHalfCharacter;
        ++i;
      }
    }
    memcpy(out, start, length);
    out[length] = 0;
    return kSceneFine;
  }
  int Comma() {
    SkipBlanks();
    if (at == end || *at != ',') return kSceneExpectedComma;
    ++at;
    return kSceneFine;
  }
  int NextIsComma() {
    SkipBlanks();
    return at < end && *at == ',';
  }
  int Number(int32_t* value, int32_t most) {
    SkipBlanks();
    const char* start = at;
    int32_t n = 0;
    while (at < end && *at >= '0' && *at <= '9') {
      n = n * 10 + (*at - '0');
      ++at;
      // Testing after each digit stops a long number before n can overflow: with a most of 500,
      // the input 50123 ends at 501.
      if (n > most) return kSceneBadNumber;
    }
    // A number runs up to a blank, a comma, a comment or the line's end.
    if (at == start || (at < end && *at != ' ' && *at != '\t' && *at != '\r' && *at != ',' && *at != ';'))
      return kSceneBadNumber;
    *value = n;
    return kSceneFine;
  }
};

// A picture's file name must stay inside the game's folder: not empty, no
// drive, not from the root, no ".." step. Separators are found character by
// character, so a trail byte of 0x5C is not one.
int IsPictureName(const char* name) {
  if (name[0] == 0 || name[0] == '\\' || name[0] == '/') return 0;
  const char* part = name;
  for (const char* p = name;; p += IsLeadByte((unsigned char)*p) ? 2 : 1) {
    if (*p == ':') return 0;
    if (*p == '\\' || *p == '/' || *p == 0) {
      // Only a step of exactly two dots is refused, so "a\..\b.bmp" fails and "a..b.bmp" passes.
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return 0;
      if (*p == 0) return 1;
      part = p + 1;
    }
  }
}

int ReadStatement(LineReader& r, SceneStatement* s) {
  const char* word;
  const size_t length = r.Word(&word);
  struct Keyword {
    const char* name;
    int operation;
  };
  static const Keyword keywords[] = {
      {"title", kSceneTitle}, {"picture", kScenePicture}, {"text", kSceneText},
      {"wait", kSceneWait},   {"whirl", kSceneWhirl},     {"end", kSceneEnd},
  };
  s->operation = -1;
  // The word has no terminator, so the lengths must agree before the bytes are compared; otherwise
  // "tex" would pass for "text".
  for (const Keyword& k : keywords)
    if (strlen(k.name) == length && memcmp(k.name, word, length) == 0) s->operation = k.operation;
  if (s->operation < 0) return kSceneUnknownStatement;
  // A keyword runs into nothing but a blank, a quote or the line's end.
  if (r.at < r.end && *r.at != ' ' && *r.at != '\t' && *r.at != '\r' && *r.at != '"' && *r.at != ';')
    return kSceneUnknownStatement;

  int fault = kSceneFine;
  switch (s->operation) {
    case kSceneTitle:
    case kSceneText:
      fault = r.Quoted(s->text, sizeof s->text);
      break;
    case kScenePicture:
      fault = r.Quoted(s->text, sizeof s->text);
      if (fault == kSceneFine && !IsPictureName(s->text)) fault = kSceneBadPictureName;
      break;
    case kSceneWhirl:
      fault = r.Quoted(s->text, sizeof s->text);
      if (fault == kSceneFine && !IsPictureName(s->text)) fault = kSceneBadPictureName;
      if (fault == kSceneFine) fault = r.Comma();
      if (fault == kSceneFine) fault = r.Number(&s->duration, kMaxSceneDuration);
      // Options may be left out; s->options then stays empty from the memset in ReadSceneScript.
      if (fault == kSceneFine && r.NextIsComma()) {
        r.Comma();
        fault = r.Quoted(s->options, sizeof s->options);
      }
      break;
  }
  // Statements that take no arguments, wait and end, have only this check after the keyword.
  if (fault == kSceneFine && !r.AtEnd()) fault = kSceneExtraText;
  return fault;
}

}  // namespace

int ReadSceneScript(const char* text, size_t length, SceneScript* script, SceneProblem* problem) {
  script->count = 0;
  problem->fault = kSceneFine;
  problem->line = 0;
  int pictures = 0;
  const char* end = text + length;
  int line = 0;
  for (const char* at = text; at < end;) {
    ++line;
    const char* lineEnd = (const char*)memchr(at, '\n', (size_t)(end - at));
    if (lineEnd == NULL) lineEnd = end;
    LineReader r = {at, lineEnd};
    // Moved on before the line is parsed, so that the continue below cannot loop on the same line.
    // The last line needs no line feed.
    at = lineEnd < end ? lineEnd + 1 : end;
    if (r.AtEnd()) continue;
    // Tested after empty lines are skipped, so comments may still follow a full script.
    if (script->count == kMaxSceneStatements) {
      problem->fault = kSceneTooManyStatements;
      problem->line = line;
      return 0;
    }
    SceneStatement* s = &script->statements[script->count];
    memset(s, 0, sizeof *s);
    s->line = line;
    const int fault = ReadStatement(r, s);
    if (fault != kSceneFine) {
      problem->fault = fault;
      problem->line = line;
      return 0;
    }
    // A whirl counts as well, since it names a picture too.
    pictures += s->operation == kScenePicture || s->operation == kSceneWhirl;
    // Raised only after a clean read, so a half-filled statement is never counted.
    ++script->count;
  }
  if (pictures == 0) {
    problem->fault = kSceneNoPicture;
    return 0;
  }
  return 1;
}
