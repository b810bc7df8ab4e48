/*
 * Each reader first skips blanks and semicolon comments, then checks or copies its token. The
 * count it returns includes what was skipped, so a caller just adds it to its position. Bad input
 * goes through Fault, which records the place before the program ends.
 */
#include "script_reader.h"

#include "messages.h"
#include "report_fatal.h"

const char* ScriptFaultAt;

static int IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

[[noreturn]] static void Fault(const char* at, const char* message) {
  ScriptFaultAt = at;
  ReportFatal(message);
}

int SkipBlanks(const char* text) {
  int n = 0;
  for (;;) {
    while (IsBlank(text[n])) ++n;
    if (text[n] != ';') return n;
    while (text[n] != '\n' && text[n] != 0) ++n;
    if (text[n] == 0) return n;
  }
}

int ReadWord(const char* text, char* out, int outSize, const char* tooLong) {
  int n = SkipBlanks(text);
  int start = n;
  int length = 0;
  while (text[n] != 0 && text[n] != ',' && !IsBlank(text[n])) {
    // Tested before the store, which keeps the last byte for the zero: with outSize 8, seven bytes
    // fit and an eighth ends the program.
    if (length == outSize - 1) Fault(text + start, tooLong);
    out[length++] = text[n++];
  }
  out[length] = 0;
  return n;
}

int ReadQuoted(const char* text, char* out, int outSize, const char* tooLong) {
  int n = SkipBlanks(text);
  if (text[n] != '"') Fault(text + n, kMsgStringExpected);
  int start = n++;
  int length = 0;
  while (text[n] != '"') {
    if (text[n] == '\n' || text[n] == 0) Fault(text + start, kMsgStringUnclosed);
    if (length == outSize - 1) Fault(text + start, tooLong);
    out[length++] = text[n++];
  }
  out[length] = 0;
  return n + 1;
}

int ExpectComma(const char* text) {
  int n = SkipBlanks(text);
  if (text[n] != ',') Fault(text + n, kMsgCommaExpected);
  ++n;
  return n + SkipBlanks(text + n);
}

int ExpectArrow(const char* text) {
  int n = SkipBlanks(text);
  // At the end of the text the first test already decides, so text[n + 1] is not read behind the
  // zero byte.
  if (text[n] != '-' || text[n + 1] != '>') Fault(text + n, kMsgArrowExpected);
  n += 2;
  return n + SkipBlanks(text + n);
}
