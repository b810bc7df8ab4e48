#include "startup.h"

#include <stdio.h>
#include <string.h>

#include "file_system.h"
#include "installer_state.h"
#include "messages.h"
#include "processes.h"
#include "report_fatal.h"
#include "user_interface.h"

static const char kMutexName[] = "dexoinstmutex";

// The folder normally exists at once. If it never appears the wait gives up
// after about five seconds: first quick tries that only yield, then slow ones.
static const int kQuickTries = 1000;
static const int kSlowTries = 500;
static const int kSlowPauseMs = 10;

InstanceGuard::~InstanceGuard() {
  if (mutex) System().ReleaseNamedMutex(mutex);
}

const char* ArgumentFromCommandLine(const char* commandLine) {
  const unsigned char* p = (const unsigned char*)commandLine;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (*p > 0x20) ++p;
  }
  while (*p >= 0x01 && *p <= 0x20) ++p;
  return (const char*)p;
}

int PrepareTempFolder(char* out) {
  char windows[kPathSize];
  int n = System().GetWindowsFolder(windows, sizeof windows);
  if (n <= 0 || n >= kPathSize) windows[0] = 0;
  if (snprintf(out, kPathSize, "%s\\temp\\", windows) >= kPathSize) ReportFatalWith(kMsgPathTooLong, windows);

  if (Files().TestPath(out) == kPathMissing) Files().CreateFolder(out);
  for (int tries = 0; !PathExists(out); ++tries) {
    if (tries == kQuickTries + kSlowTries) {
      char message[kPathSize + 64];
      snprintf(message, sizeof message, kMsgTempFolderFailed, out);
      Ui().MessageBox(0, message, kTitleStartError, kMbOk);
      return 0;
    }
    System().Pause(tries < kQuickTries ? 0 : kSlowPauseMs);
  }
  return 1;
}

static int Relaunch() {
  char modulePath[kPathSize];
  int n = System().GetModulePath(modulePath, sizeof modulePath);
  if (n <= 0 || n >= kPathSize) return 0;

  char tempFolder[kPathSize];
  if (!PrepareTempFolder(tempFolder)) return 0;
  char copyPath[kPathSize];
  if (snprintf(copyPath, sizeof copyPath, "%sinstaller.exe", tempFolder) >= kPathSize)
    ReportFatalWith(kMsgPathTooLong, tempFolder);

  // Clearing the read-only attribute before lets the copy replace a file
  // left by an earlier run; clearing it after leaves the new copy writable.
  Files().SetNormalAttributes(copyPath);
  Files().CopyFileOver(modulePath, copyPath);  // a running copy keeps its file: start that one
  Files().SetNormalAttributes(copyPath);

  if (!PathExists(copyPath)) return 0;
  // The copy path is quoted so a Windows folder with blanks still leaves the
  // module path, and only it, as the copy's argument.
  char commandLine[2 * kPathSize + 4];
  snprintf(commandLine, sizeof commandLine, "\"%s\" %s", copyPath, modulePath);
  ProgramStart start = {copyPath, commandLine, 1, 0, 0};
  StartedProgram started;
  if (System().StartProgram(start, &started)) System().ExitNow(0);
  return 0;
}

static int RunCopy(const char* argument, InstanceGuard* guard, int (*openMainDialog)()) {
  if (strlen(argument) >= sizeof SourcePath) {
    Ui().MessageBox(0, kMsgArgumentTooLong, kTitleStartError, kMbOk);
    return 0;
  }
  strcpy(SourcePath, argument);
  if (System().MutexExists(kMutexName)) {
    Ui().MessageBox(0, kMsgTwoAtOnce, kTitleStartError, kMbOk);
    return 0;
  }
  guard->mutex = System().CreateNamedMutex(kMutexName);
  openMainDialog();
  return 0;
}

int RunInstaller(const char* argument, InstanceGuard* guard, int (*openMainDialog)()) {
  EmptyShortcutTable();
  if (argument[0] == 0) return Relaunch();
  return RunCopy(argument, guard, openMainDialog);
}
