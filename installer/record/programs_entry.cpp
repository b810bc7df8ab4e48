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
  if (plain && strlen(joined) < kEntryKeyNameSize) {
    memcpy(out, joined, strlen(joined) + 1);
    return;
  }
  unsigned hash = HashBytes(HashBytes(HashBytes(2166136261u, bland), "\\"), title);
  snprintf(out, kEntryKeyNameSize, "%s_%08X", part, hash);
}

void CutAtCharacterBoundary(char* text, int limit) {
  int at = 0;
  while (text[at] && at + CharacterLength(text + at) <= limit) at += CharacterLength(text + at);
  text[at] = 0;
}

// The root the list of this Windows reads, and the entry's key path below it.
static StoreKey EntryRoot(char* path) {
  char name[kEntryKeyNameSize];
  ProgramsEntryKeyName(InstallSettings.bland, InstallSettings.title, name);
  snprintf(path, kPathSize, "%s\\%s", kUninstallKey, name);
  return System().IsWindows2000OrLater() ? kStoreCurrentUser : kStoreLocalMachine;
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
  StoreKey root = EntryRoot(path);
  StoreKey key;
  if (!Registry().CreateKey(root, path, &key)) return 0;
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

int DeleteProgramsEntry() {
  char path[kPathSize];
  StoreKey root = EntryRoot(path);
  StoreKey key;
  if (!Registry().OpenKey(root, path, &key)) return 1;
  Registry().CloseKey(key);
  return Registry().DeleteKey(root, path);
}
