// An independent statement of where an installation may write and an
// uninstall may delete, over the fake file system's folded keys: inside the
// folder by whole parts, and no part Windows would read as "." or "..".
#pragma once
#include <string>

inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Every part between backslashes holds something besides dots and blanks,
// and, unless only dot parts matter, no byte outside a double-byte character
// is '/' or ':' past the drive.
inline bool HasOnlyPlainParts(const std::string& key, bool onlyDotParts = false) {
  bool onlyDots = true;
  size_t partLength = 0;
  for (size_t i = 3; i <= key.size(); ++i) {
    if (i == key.size() || key[i] == '\\') {
      if (partLength == 0 || onlyDots) return false;
      onlyDots = true;
      partLength = 0;
      continue;
    }
    ++partLength;
    if (IsLeadByte((unsigned char)key[i]) && i + 1 < key.size()) {
      ++i;
      onlyDots = false;
      continue;
    }
    if (!onlyDotParts && (key[i] == '/' || key[i] == ':')) return false;
    if (key[i] != '.' && key[i] != ' ') onlyDots = false;
  }
  return true;
}

// key names folder (a folded key without trailing backslash, ending in an
// ASCII letter) or lies below it.
inline bool IsAtOrBelow(const std::string& key, const std::string& folder) {
  return key == folder || key.compare(0, folder.size() + 1, folder + "\\") == 0;
}
