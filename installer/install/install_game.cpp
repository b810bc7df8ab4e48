#include "install_game.h"

#include <stdio.h>
#include <string.h>

#include "create_path.h"
#include "install_log.h"
#include "install_record.h"
#include "install_run.h"
#include "install_settings.h"
#include "installer_state.h"
#include "messages.h"
#include "options_dialog.h"
#include "shell_link.h"
#include "user_interface.h"

// Room for three joined 259-byte texts, so a path too long is known whole.
enum { kJoinedSize = 3 * kPathSize + 16 };

int CreateShortcut(const char* path, const char* target) {
  return Links().CreateShortcut(path, target, InstallFolder);
}

static void Tell(const char* format, const char* path) {
  char text[kJoinedSize + 200];
  snprintf(text, sizeof text, format, path);
  Ui().MessageBox(MainDialogWindow, text, kTitleInstallError, kMbOk);
}

// Creates and logs the shortcut "<folder>\<name>.lnk". A path or target that
// does not fit is never cut: the shortcut is left out and the user told.
static void AddShortcut(const char* folder, const char* name, const char* target) {
  char path[kJoinedSize];
  snprintf(path, sizeof path, "%s\\%s.lnk", folder, name);
  if (strlen(path) >= kPathSize) {
    Tell(kMsgShortcutTooLong, path);
    return;
  }
  if (strlen(target) >= kPathSize) {
    Tell(kMsgShortcutTooLong, target);
    return;
  }
  AppendInstallLog(InstallLogPath, path);
  CreateShortcut(path, target);
}

static void CreateStartMenuEntries(const char* programs) {
  char gameFolder[kJoinedSize];
  snprintf(gameFolder, sizeof gameFolder, "%s\\%s\\%s", programs, InstallSettings.maker, InstallSettings.caption);
  // Its folder line, marker and all, must fit the uninstall's 259-byte lines.
  if (strlen(gameFolder) + 1 >= kPathSize) {
    Tell(kMsgStartMenuFolderTooLong, gameFolder);
    return;
  }

  char line[kJoinedSize + 1];
  snprintf(line, sizeof line, ":%s", gameFolder);
  AppendInstallLog(InstallLogPath, line);
  snprintf(line, sizeof line, ":%s\\%s", programs, InstallSettings.maker);
  AppendInstallLog(InstallLogPath, line);
  // Not checked: a folder that cannot be made leaves shortcuts that cannot be saved.
  CreatePath(gameFolder);

  AddShortcut(gameFolder, InstallSettings.title, GameExePath);
  for (int i = 0; i < kShortcutCount; ++i) {
    const ShortcutEntry& entry = ShortcutTable[i];
    if (entry.name[0] == 0) continue;
    // InstallFolder ends in a backslash; the target keeps the second one.
    char target[kJoinedSize];
    snprintf(target, sizeof target, "%s\\%s", InstallFolder, entry.target);
    AddShortcut(gameFolder, entry.name, target);
  }
}

int InstallGame() {
  // Shortcuts of an earlier installation in this run are not this one's.
  EmptyShortcutTable();
  if (!CurrentOptionsDialog().Run()) return 0;

  char line[kPathSize + 1];
  snprintf(line, sizeof line, ">%s", InstallSettings.caption);
  AppendInstallLog(InstallLogPath, line);
  snprintf(line, sizeof line, "?%s", RecordKeyPath);
  AppendInstallLog(InstallLogPath, line);

  char programs[kPathSize];
  if (ReadProgramsFolder(programs, kPathSize)) CreateStartMenuEntries(programs);

  // Last: only a complete installation has a record.
  int recorded = WriteRecordValue(SourceDrive, RecordKeyPath, "instdrv");
  recorded &= WriteRecordValue(GameExePath, RecordKeyPath, "exepath");
  recorded &= WriteRecordValue(ChosenOption, RecordKeyPath, "instopt");
  recorded &= WriteRecordValue(InstallFolder, RecordKeyPath, "gamedir");
  EndInstallRun();
  // The files are installed and logged all the same.
  if (!recorded) Ui().MessageBox(MainDialogWindow, kMsgRecordCannotWrite, kTitleInstallError, kMbOk);
  return 1;
}
