#include "uninstall.h"

#include <stdlib.h>
#include <string.h>

#include "file_system.h"
#include "install_log.h"
#include "install_record.h"
#include "installer_state.h"
#include "messages.h"
#include "user_interface.h"

static const char kLogName[] = "instlog.txt";

static int IsMarked(const char* line) {
  return line[0] == kLogFolderMark || line[0] == kLogCaptionMark || line[0] == kLogRecordMark;
}

int UninstallGame() {
  // Without "gamedir" the log path would be "instlog.txt" in the current
  // folder, and whatever log lay there would be acted on; a "gamedir" that
  // leaves no room for the name cannot name the log either. Both count as a
  // log that cannot be read.
  if (!ReadRecordValue(InstallLogPath, RecordKeyPath, "gamedir", kPathSize) ||
      strlen(InstallLogPath) + strlen(kLogName) >= kPathSize) {
    Ui().MessageBox(0, kMsgLogCannotRead, kTitleLogReadFailed, kMbOk);
    return 0;
  }
  strcat(InstallLogPath, kLogName);
  if (!ReadInstallLog(InstallLogPath)) return 0;

  for (int i = 0; i < LogLineTable.count; ++i)
    if (!IsMarked(LogLineTable.line[i])) Files().DeleteFile(LogLineTable.line[i]);
  // Forward order: the writers put a deeper folder's line before its parent's.
  for (int i = 0; i < LogLineTable.count; ++i) {
    char* line = LogLineTable.line[i];
    if (line[0] == kLogFolderMark) Files().RemoveFolder(line + 1);
    free(line);
  }
  LogLineTable.count = 0;

  Files().DeleteFile(InstallLogPath);
  DeleteInstallRecord();
  return 1;
}
