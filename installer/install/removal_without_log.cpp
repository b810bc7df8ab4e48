#include "removal_without_log.h"

#include <stdio.h>
#include <string.h>

#include "code_page.h"
#include "file_system.h"
#include "install_log.h"
#include "install_record.h"
#include "install_settings.h"
#include "installer_state.h"
#include "link_free_path.h"
#include "log_line_check.h"
#include "programs_entry.h"
#include "text_file.h"

enum { kListCount = 10, kListSize = 65536 };

static int IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void ForEachListedShortcut(void (*found)(const char* name)) {
  static char list[kListSize + 1];
  for (int n = 0; n < kListCount; ++n) {
    char path[32];
    snprintf(path, sizeof path, "filelist%d.txt", n);
    int length = ReadTextFile(path, list, kListSize);
    if (length < 0) continue;
    list[length] = 0;
    // Words outside quotes; the quoted text after the word "shortcut" is a name.
    int afterShortcut = 0;
    for (int i = 0; i < length;) {
      if (list[i] == '"') {
        int end = i + 1;
        while (end < length && list[end] != '"' && list[end] != '\n') end += CharacterLength(list + end);
        if (afterShortcut && end < length && list[end] == '"' && end - i - 1 < kPathSize) {
          char name[kPathSize];
          memcpy(name, list + i + 1, end - i - 1);
          name[end - i - 1] = 0;
          if (IsSoundSubfolder(name) && name[0]) found(name);
        }
        afterShortcut = 0;
        i = end + 1;
      } else if (!IsBlank(list[i])) {
        int end = i;
        while (end < length && !IsBlank(list[end]) && list[end] != '"') end += CharacterLength(list + end);
        afterShortcut = end - i == 8 && strncmp(list + i, "shortcut", 8) == 0;
        i = end;
      } else {
        ++i;
      }
    }
  }
}

static char GameMenu[kPathSize];
static int ProgramsLength;

// A shortcut of the game's, and the folders its name made below the game's
// folder, when empty; nothing through a link below the Programs folder.
static void DeleteShortcut(const char* name) {
  char path[kPathSize];
  if (snprintf(path, sizeof path, "%s\\%s.lnk", GameMenu, name) >= (int)sizeof path) return;
  if (!IsShortcutIn(path, GameMenu) || !IsReachedWithoutLink(path, ProgramsLength)) return;
  if (Files().TestPath(path) == kPathExists) {
    Files().SetNormalAttributes(path);
    Files().DeleteFile(path);
  }
  for (int end = ParentLength(path); end > (int)strlen(GameMenu); end = ParentLength(path)) {
    path[end] = 0;
    if (Files().IsReparsePoint(path) || !Files().RemoveFolder(path)) return;
  }
}

static void RemoveIfEmpty(const char* folder) {
  if (!Files().IsReparsePoint(folder)) Files().RemoveFolder(folder);
}

// The installation folder, then its parents up to the outermost that Start
// made, each when empty.
static void RemoveFoldersMade(const char* gameFolder) {
  char made[kPathSize];
  if (!ReadRecordValue(made, RecordKeyPath, "madedir", kPathSize) || !IsAbsoluteLocalFolder(made) ||
      !IsPathInside(gameFolder, made))
    return;
  char folder[kPathSize];
  // The uninstaller's folder, which an uninstall ended before the record went leaves empty.
  if (snprintf(folder, sizeof folder, "%s%s", gameFolder, kUninstallerFolder) < (int)sizeof folder)
    RemoveIfEmpty(folder);
  snprintf(folder, sizeof folder, "%s", gameFolder);
  for (;;) {
    RemoveIfEmpty(folder);
    if (IsPathInside(made, folder)) return;  // the outermost one made
    int parent = ParentLength(folder);
    if (parent < 3) return;
    folder[parent + 1] = 0;
  }
}

int RemoveWithoutLog(const char* gameFolder, int ownsRecord) {
  char log[kPathSize], drive[4];
  if (!IsAbsoluteLocalFolder(gameFolder) || snprintf(log, sizeof log, "%sinstlog.txt", gameFolder) >= (int)sizeof log)
    return 0;
  snprintf(drive, sizeof drive, "%.3s", gameFolder);
  // A drive that is not there (a removable disk taken out) may hold it all;
  // on Windows 98 a rewrite ended between its renames leaves the log as
  // "instlog.old", which the uninstall's read takes back.
  char old[kPathSize];
  if (Files().TestPath(drive) != kPathExists || Files().TestPath(log) != kPathMissing ||
      !LogSiblingPath(old, sizeof old, log, ".old") || Files().TestPath(old) != kPathMissing)
    return 0;

  char programs[kPathSize];
  if (ReadProgramsFolder(programs, sizeof programs) &&
      snprintf(GameMenu, sizeof GameMenu, "%s\\%s\\%s", programs, InstallSettings.maker, InstallSettings.caption) <
          (int)sizeof GameMenu) {
    ProgramsLength = (int)strlen(programs);
    ForgetCleanFolder();
    DeleteShortcut(InstallSettings.title);
    ForEachListedShortcut(DeleteShortcut);
    RemoveIfEmpty(GameMenu);
    char maker[kPathSize];
    snprintf(maker, sizeof maker, "%.*s", ParentLength(GameMenu), GameMenu);
    RemoveIfEmpty(maker);
  }
  RemoveFoldersMade(gameFolder);
  if (ownsRecord) {
    DeleteInstallRecord();
    DeleteProgramsEntry(gameFolder);
  }
  return 1;
}
