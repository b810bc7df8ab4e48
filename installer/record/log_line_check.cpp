/*
 * Decides from the text alone, without asking the file system, whether a path is well formed and
 * whether it lies where a removal may reach. AreSoundParts checks the parts between separators;
 * the local and network path checks test their own prefix first, and IsPathInside needs two sound
 * local paths before it compares them. In Shift-JIS a trail byte may equal a backslash, so
 * searches for separators step by CharacterLength.
 */
#include "log_line_check.h"

#include <string.h>

#include "code_page.h"

static int IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static char Folded(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// Checks the parts from text on, separated by single backslashes, up to the
// end; a trailing backslash is allowed when trailingAllowed.
static int AreSoundParts(const char* text, int trailingAllowed) {
  const char* part = text;
  int onlyDots = 1;
  for (const char* p = text;; p += CharacterLength(p)) {
    unsigned char c = (unsigned char)*p;
    if (c == 0 || c == '\\') {
      if (p == part) return c == 0 && trailingAllowed && p != text;  // an empty part
      // A part of dots such as ".." would climb out of its folder, and Windows drops trailing dots
      // and spaces from a name.
      if (onlyDots) return 0;
      if (c == 0) return 1;
      part = p + 1;
      onlyDots = 1;
      continue;
    }
    if (CharacterLength(p) == 2) {
      onlyDots = 0;
      continue;
    }
    // c is not zero here, which strchr would find as the end of its list. A slash is refused
    // because Windows takes it as a separator too.
    if (c < 0x20 || strchr("*?<>\"|/:", c)) return 0;
    if (c != '.' && c != ' ') onlyDots = 0;
  }
}

int IsAbsoluteLocalPath(const char* path) {
  if (!IsLetter(path[0]) || path[1] != ':' || path[2] != '\\' || path[3] == 0) return 0;
  return AreSoundParts(path + 3, 1);
}

int IsAbsoluteLocalFolder(const char* path) {
  if (!IsAbsoluteLocalPath(path)) return 0;
  int last = 0;
  for (int i = 0; path[i] != 0; i += CharacterLength(path + i)) last = i;
  return path[last] == '\\' && CharacterLength(path + last) == 1;
}

int IsSoundSubfolder(const char* subfolder) { return subfolder[0] == 0 || AreSoundParts(subfolder, 0); }

// A folder counts as inside itself. Only ASCII letters are folded; double-byte characters must
// match exactly. C:\Game holds c:\game\a but not C:\Games\a, where an "s" follows the seventh byte
// instead of a separator.
int IsPathInside(const char* path, const char* folder) {
  if (!IsAbsoluteLocalPath(path) || !IsAbsoluteLocalPath(folder)) return 0;
  int i = 0;
  int endsInSeparator = 0;  // the last character, not byte: a trail byte may be 0x5C
  while (folder[i] != 0) {
    int n = CharacterLength(folder + i);
    if (n == 2) {
      if (path[i] != folder[i] || path[i + 1] != folder[i + 1]) return 0;
    } else if (Folded(path[i]) != Folded(folder[i])) {
      // The folder's trailing backslash against the end of the path.
      return folder[i] == '\\' && folder[i + 1] == 0 && path[i] == 0;
    }
    endsInSeparator = n == 1 && folder[i] == '\\';
    i += n;
  }
  // The folder ended: at a part boundary of the path, or inside a part.
  return endsInSeparator || path[i] == 0 || path[i] == '\\';
}

static int IsInsideKnown(const char* path, const char* folder) { return folder && folder[0] && IsPathInside(path, folder); }

// The same folder, a trailing backslash aside.
static int IsSameFolder(const char* path, const char* folder) {
  return IsInsideKnown(path, folder) && IsInsideKnown(folder, path);
}

// The maker's menu folder passes only as itself; what stands in it must lie within one of the
// other two bounds.
int IsRemovablePath(const char* path, const RemovalBounds& bounds) {
  if (!IsAbsoluteLocalPath(path)) return 0;
  return IsInsideKnown(path, bounds.gameFolder) || IsInsideKnown(path, bounds.gameMenuFolder) ||
         IsSameFolder(path, bounds.makerMenuFolder);
}

int IsAbsolutePath(const char* path) {
  if (path[0] != '\\' || path[1] != '\\') return IsAbsoluteLocalPath(path);
  // "\\server\share" and what follows: the server and share are parts too.
  const char* p = path + 2;
  int parts = 0;
  for (const char* q = p;; q += CharacterLength(q))
    if (*q == 0 || *q == '\\') {
      ++parts;
      if (*q == 0) break;
    }
  return parts >= 2 && AreSoundParts(p, 1);
}

static int StartsWith(const char* text, const char* start, int length) { return strncmp(text, start, length) == 0; }

int IsStartMenuPair(const char* gameMenu, const char* makerMenu, const char* maker, const char* caption) {
  int makerLength = (int)strlen(maker);
  int menuLength = (int)strlen(makerMenu);
  // C:\Programs\Maker has 17 bytes and Maker 5, so the programs folder is the first 11. The lower
  // bound below also stops a negative index when the maker is longer than the path.
  int programsLength = menuLength - makerLength - 1;
  if (programsLength < 3 || makerMenu[programsLength] != '\\' || strcmp(makerMenu + programsLength + 1, maker) != 0)
    return 0;
  if (!StartsWith(gameMenu, makerMenu, menuLength) || gameMenu[menuLength] != '\\' ||
      strcmp(gameMenu + menuLength + 1, caption) != 0)
    return 0;
  char programs[260];
  if (programsLength >= (int)sizeof programs) return 0;
  memcpy(programs, makerMenu, programsLength);
  programs[programsLength] = 0;
  // The separators found by byte must be characters of their own, not the
  // trail bytes of a double-byte character.
  int i = 0;
  while (i < programsLength) i += CharacterLength(makerMenu + i);
  int j = 0;
  while (j < menuLength) j += CharacterLength(gameMenu + j);
  // A double-byte character across a boundary makes its walk end one past the length, so the
  // equality fails.
  return i == programsLength && j == menuLength && IsAbsolutePath(programs);
}

// Single bytes are enough: a lead byte is neither a dot nor a space. An empty part gives 0.
int IsPlainPart(const char* part, int length) {
  for (int i = 0; i < length; ++i)
    if (part[i] != '.' && part[i] != ' ') return 1;
  return 0;
}

int IsShortcutIn(const char* path, const char* gameMenu) {
  int menuLength = (int)strlen(gameMenu);
  if (!StartsWith(path, gameMenu, menuLength) || path[menuLength] != '\\') return 0;
  int k = 0;
  while (k < menuLength) k += CharacterLength(path + k);
  if (k != menuLength) return 0;
  const char* rest = path + menuLength + 1;
  const char* part = rest;
  for (const char* p = rest;; p += CharacterLength(p)) {
    int single = CharacterLength(p) == 1;
    if (*p == 0 || (single && (*p == '\\' || *p == '/'))) {
      // Refuses "..\x.lnk", which begins with the menu folder but leads out of it.
      if (!IsPlainPart(part, (int)(p - part))) return 0;
      if (*p == 0) break;
      part = p + 1;
    }
  }
  size_t length = strlen(rest);
  if (length < 4) return 0;
  // A dot is never a trail byte, so the last four bytes can be compared without walking.
  const char* extension = rest + length - 4;
  return extension[0] == '.' && Folded(extension[1]) == 'l' && Folded(extension[2]) == 'n' && Folded(extension[3]) == 'k';
}

// Unlike AreSoundParts, this lets slashes, empty parts and dots pass, and relative paths too; a
// trail byte equal to "|" is stepped over.
int NamesNothing(const char* path) {
  const char* p = path;
  if (IsLetter(p[0]) && p[1] == ':') p += 2;
  for (; *p != 0; p += CharacterLength(p)) {
    unsigned char c = (unsigned char)*p;
    if (CharacterLength(p) == 1 && (c < 0x20 || strchr("*?<>\"|:", c))) return 1;
  }
  return 0;
}
