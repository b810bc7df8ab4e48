/*
 * Turns the log lines that have fields into paths, and writes the two Start-menu kinds. The
 * parsers take the text after the mark, cut it with TakeField, then join the fields into whole
 * paths and accept these only when they fit kPathSize and pass the path checks. The formatters
 * join the fields in the same order but do not check them, so a line they write can still be
 * refused when it is read.
 */
#include "menu_log_line.h"

#include <stdio.h>
#include <string.h>

#include "install_log.h"
#include "link_free_path.h"
#include "code_page.h"
#include "log_line_check.h"

// Copies the field that starts at text up to the separator (or the end when
// last); the text after it, or 0 when the field is empty, too long or holds
// a control character.
static const char* TakeField(const char* text, char* field, int last) {
  const char* end = last ? text + strlen(text) : strchr(text, kLogFieldSeparator);
  // The limit leaves room for the closing zero: a field has at most kPathSize - 1 bytes.
  if (!end || end == text || end - text >= kPathSize) return 0;
  for (const char* p = text; p < end; ++p)
    if ((unsigned char)*p < 0x20) return 0;
  memcpy(field, text, end - text);
  field[end - text] = 0;
  return last ? end : end + 1;
}

int ParseMenuLine(const char* text, int withName, MenuLineParts* parts) {
  const char* p = TakeField(text, parts->programs, 0);
  if (p) p = TakeField(p, parts->maker, 0);
  if (p) p = TakeField(p, parts->caption, !withName);
  if (p && withName) p = TakeField(p, parts->name, 1);
  if (!p) return 0;
  if (!withName) parts->name[0] = 0;
  int last = 0;
  // Steps by whole characters, so a Shift-JIS trail byte of 0x5C at the end is not taken for a
  // backslash.
  for (int i = 0; parts->programs[i]; i += CharacterLength(parts->programs + i)) last = i;
  if (!IsAbsolutePath(parts->programs) || parts->programs[last] == '\\') return 0;
  if (snprintf(parts->gameMenu, kPathSize, "%s\\%s\\%s", parts->programs, parts->maker, parts->caption) >= kPathSize)
    return 0;
  if (!withName) {
    parts->path[0] = 0;
    return 1;
  }
  return snprintf(parts->path, kPathSize, "%s\\%s", parts->gameMenu, parts->name) < kPathSize &&
         IsShortcutIn(parts->path, parts->gameMenu);
}

int FormatMenuLine(char* line, const char* programs, const char* maker, const char* caption) {
  return snprintf(line, kLogLineSize, "%c%s%c%s%c%s", kLogMenuMark, programs, kLogFieldSeparator, maker,
                  kLogFieldSeparator, caption) < kLogLineSize;
}

int FormatShortcutLine(char* line, const char* programs, const char* maker, const char* caption, const char* name) {
  return snprintf(line, kLogLineSize, "%c%s%c%s%c%s%c%s", kLogShortcutMark, programs, kLogFieldSeparator, maker,
                  kLogFieldSeparator, caption, kLogFieldSeparator, name) < kLogLineSize;
}

int ParseKeptLine(const char* text, char* path, char* kept) {
  char name[kPathSize];
  const char* p = TakeField(text, path, 0);
  if (p) p = TakeField(p, name, 1);
  if (!p || !IsAbsoluteLocalPath(path) || strchr(name, '\\')) return 0;
  int folder = ParentLength(path);
  // The kept file lands beside path: "C:\G\a.sav" with the name "a.bak" gives "C:\G\a.bak".
  if (folder == 0 || snprintf(kept, kPathSize, "%.*s\\%s", folder, path, name) >= kPathSize) return 0;
  return IsAbsoluteLocalPath(kept);
}
