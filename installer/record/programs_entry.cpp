#include "programs_entry.h"

#include <stdio.h>
#include <string.h>

#include "code_page.h"
#include "install_settings.h"
#include "installer_state.h"
#include "processes.h"
#include "store.h"

static const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
static const int kPlainPartLimit = kEntryKeyNameSize - 1 - 1 - 8;

static int IsPlainByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
         c == '_' || c == '-';
}

static unsigned HashBytes(unsigned hash, const char* text) {
  for (const unsigned char* p = (const unsigned char*)text; *p; ++p) hash = (hash ^ *p) * 16777619u;
  return hash;
}

void ProgramsEntryKeyName(const char* bland, const char* title, char* out) {
  ProgramsEntryKeyNameTry(bland, title, 0, out);
}

void ProgramsEntryKeyNameTry(const char* bland, const char* title, int attempt, char* out) {
  char joined[2 * kSettingSize + 2];
  snprintf(joined, sizeof joined, "%s_%s", bland, title);
  int plain = 1;
  int kept = 0;
  char part[kPlainPartLimit + 1];
  for (const char* p = joined; *p; p += CharacterLength(p)) {
    if (CharacterLength(p) == 1 && IsPlainByte((unsigned char)*p)) {
      if (kept < kPlainPartLimit) part[kept++] = *p;
    } else {
      plain = 0;
    }
  }
  part[kept] = 0;
  if (attempt == 0 && plain && strlen(joined) < kEntryKeyNameSize) {
    memcpy(out, joined, strlen(joined) + 1);
    return;
  }
  unsigned hash = HashBytes(HashBytes(HashBytes(2166136261u, bland), "\\"), title);
  // A later try's hash goes on over '\' and its number: as short as the first.
  char number[16];
  snprintf(number, sizeof number, "\\%d", attempt);
  if (attempt > 0) hash = HashBytes(hash, number);
  snprintf(out, kEntryKeyNameSize, "%s_%08X", part, hash);
}

void CutAtCharacterBoundary(char* text, int limit) {
  int at = 0;
  while (text[at] && at + CharacterLength(text + at) <= limit) at += CharacterLength(text + at);
  text[at] = 0;
}

// The root the list of this Windows reads: on Windows 98 and ME the
// machine's, which every user of the machine shares.
static StoreKey EntryRoot() { return System().IsWindows2000OrLater() ? kStoreCurrentUser : kStoreLocalMachine; }

static void EntryPath(int attempt, char* path) {
  char name[kEntryKeyNameSize];
  ProgramsEntryKeyNameTry(InstallSettings.bland, InstallSettings.title, attempt, name);
  snprintf(path, kPathSize, "%s\\%s", kUninstallKey, name);
}

static char FoldedByte(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 32) : c; }

// Windows compares folders without regard to ASCII case; trail bytes stay as they are.
static int SameFolder(const char* a, const char* b) {
  for (;;) {
    int n = CharacterLength(a);
    if (n != CharacterLength(b)) return 0;
    if (n == 1 ? FoldedByte(*a) != FoldedByte(*b) : a[0] != b[0] || a[1] != b[1]) return 0;
    if (*a == 0) return 1;
    a += n;
    b += n;
  }
}

enum EntryOwner { kEntryNone, kEntryOfTheFolder, kEntryOfAnother };

// Whose entry stands at path: an entry belongs to the installation its
// InstallLocation names, so two titles whose key names coincide, or two
// users of one Windows 98, each keep their own.
static EntryOwner EntryAt(StoreKey root, const char* path, const char* folder) {
  StoreKey key;
  if (!Registry().OpenKey(root, path, &key)) return kEntryNone;
  char location[kPathSize];
  unsigned size = sizeof location - 1;
  int read = Registry().QueryValue(key, "InstallLocation", location, &size);
  // A key without a value (a write that failed at its first value) is nobody's entry.
  unsigned subkeys = 0, values = 0;
  int empty = !read && Registry().QueryKeyInfo(key, &subkeys, &values) && subkeys == 0 && values == 0;
  Registry().CloseKey(key);
  if (empty) return kEntryNone;
  if (!read) return kEntryOfAnother;
  location[size < sizeof location ? size : sizeof location - 1] = 0;
  return folder[0] && SameFolder(location, folder) ? kEntryOfTheFolder : kEntryOfAnother;
}

// The key of the folder's entry: the first try that holds it, else the
// first free one; 0 when every try holds another installation's.
static int FindEntryPath(StoreKey root, const char* folder, int freeOne, char* path) {
  int freeAt = -1;
  for (int attempt = 0; attempt < kEntryKeyTries; ++attempt) {
    EntryPath(attempt, path);
    EntryOwner owner = EntryAt(root, path, folder);
    if (owner == kEntryOfTheFolder) return 1;
    if (owner == kEntryNone && freeAt < 0) freeAt = attempt;
  }
  if (!freeOne || freeAt < 0) return 0;
  EntryPath(freeAt, path);
  return 1;
}

static int SetText(StoreKey key, const char* name, const char* text) {
  return Registry().SetValue(key, name, kStoreText, text, (unsigned)strlen(text) + 1);
}

static int SetNumber(StoreKey key, const char* name, unsigned value) {
  unsigned char bytes[4] = {(unsigned char)value, (unsigned char)(value >> 8), (unsigned char)(value >> 16),
                            (unsigned char)(value >> 24)};
  return Registry().SetValue(key, name, kStoreNumber, bytes, sizeof bytes);
}

int WriteProgramsEntry(const ProgramsEntry& entry) {
  char path[kPathSize];
  StoreKey root = EntryRoot();
  StoreKey key;
  if (!FindEntryPath(root, entry.installLocation, 1, path) || !Registry().CreateKey(root, path, &key)) return 0;
  char displayName[kPathSize];
  snprintf(displayName, sizeof displayName, "%s", entry.displayName);
  if (root == kStoreLocalMachine) CutAtCharacterBoundary(displayName, kOldListNameLimit);
  int written = SetText(key, "DisplayName", displayName);
  written &= SetText(key, "UninstallString", entry.uninstallString);
  written &= SetText(key, "DisplayIcon", entry.displayIcon);
  written &= SetText(key, "Publisher", entry.publisher);
  if (*entry.displayVersion) written &= SetText(key, "DisplayVersion", entry.displayVersion);
  written &= SetText(key, "InstallLocation", entry.installLocation);
  written &= SetText(key, "InstallDate", entry.installDate);
  written &= SetNumber(key, "EstimatedSize", entry.estimatedSizeKiB);
  written &= SetNumber(key, "NoModify", 1);
  written &= SetNumber(key, "NoRepair", 1);
  Registry().CloseKey(key);
  return written;
}

int DeleteProgramsEntry(const char* installFolder) {
  char path[kPathSize];
  StoreKey root = EntryRoot();
  if (!FindEntryPath(root, installFolder, 0, path)) return 1;
  return Registry().DeleteKey(root, path);
}
