#include "startup.h"

#include <stdio.h>
#include <string.h>

#include "code_page.h"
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

// A start that goes no further, told in a box: always 0.
static int Refuse(const char* format, const char* path) {
  char text[kPathSize + 128];
  snprintf(text, sizeof text, format, path);
  Ui().MessageBox(0, text, kTitleStartError, kMbOk);
  return 0;
}

int PrepareTempFolder(char* out) {
  char windows[kPathSize];
  int n = System().GetWindowsFolder(windows, sizeof windows);
  if (n <= 0 || n >= kPathSize) windows[0] = 0;
  if (snprintf(out, kPathSize, "%s\\temp\\", windows) >= kPathSize) ReportFatalWith(kMsgPathTooLong, windows);

  if (Files().TestPath(out) == kPathMissing) Files().CreateFolder(out);
  for (int tries = 0; !PathExists(out); ++tries) {
    if (tries == kQuickTries + kSlowTries) return Refuse(kMsgTempFolderFailed, out);
    System().Pause(tries < kQuickTries ? 0 : kSlowPauseMs);
  }
  return 1;
}

// 1 when both streams hold the same bytes to their ends.
static int SameBytes(FileStream* a, FileStream* b) {
  static char bufferA[65536], bufferB[65536];
  for (;;) {
    int n = Files().Read(a, bufferA, sizeof bufferA);
    int m = Files().Read(b, bufferB, sizeof bufferB);
    if (n < 0 || n != m || memcmp(bufferA, bufferB, n) != 0) return 0;
    if (n == 0) return 1;
  }
}

// Copies the program to "<folder>installer.exe" (copyPath, 260 bytes): 1 when written.
static int CopyInto(const char* folder, const char* modulePath, char* copyPath) {
  if (snprintf(copyPath, kPathSize, "%sinstaller.exe", folder) >= kPathSize) ReportFatalWith(kMsgPathTooLong, folder);
  // Clearing the read-only attribute before lets the copy replace a file
  // left by an earlier run; clearing it after leaves the new copy writable.
  Files().SetNormalAttributes(copyPath);
  int copied = Files().CopyFileOver(modulePath, copyPath);
  Files().SetNormalAttributes(copyPath);
  return copied;
}

// What follows the uninstall argument and its blank; 0 when the argument
// does not begin with it.
static const char* AfterUninstallArgument(const char* argument) {
  size_t n = strlen(kUninstallArgument);
  if (strncmp(argument, kUninstallArgument, n) != 0 || (argument[n] != 0 && argument[n] != ' ')) return 0;
  return argument + n + (argument[n] == ' ');
}

// forUninstall: started by the installed-programs list. The copy is then
// told so, and starts in the uninstaller's folder, whose control files it
// reads, whatever folder the list started this process in.
static int Relaunch(int forUninstall) {
  // A running copy keeps its file, and what lies there is started for
  // nothing: that copy itself refuses a second one.
  if (System().MutexExists(kMutexName)) {
    Ui().MessageBox(0, kMsgTwoAtOnce, kTitleStartError, kMbOk);
    return 0;
  }
  char modulePath[kPathSize];
  int n = System().GetModulePath(modulePath, sizeof modulePath);
  if (n <= 0 || n >= kPathSize) return 0;

  char tempFolder[kPathSize];
  if (!PrepareTempFolder(tempFolder)) return 0;
  char copyPath[kPathSize];
  if (!CopyInto(tempFolder, modulePath, copyPath) && !PathExists(copyPath)) {
    // A user who may not create files there (Vista and later unelevated, a
    // limited account) runs the copy from the user's own temp folder. A file
    // that lies there keeps its rules: only this program is started.
    char userTemp[kPathSize];
    int length = System().GetUserTempFolder(userTemp, sizeof userTemp);
    char userCopy[kPathSize];
    if (length > 0 && length < kPathSize && PathExists(userTemp) && CopyInto(userTemp, modulePath, userCopy))
      memcpy(copyPath, userCopy, sizeof copyPath);
  }

  if (!PathExists(copyPath)) return 0;
  // Every user may write the temp folder: only a file that holds this
  // program is started, and it is held shut to writers until it runs.
  OpenStream copy(copyPath, kOpenReadLocked);
  OpenStream self(modulePath, kOpenRead);
  if (!copy.get() || !self.get() || !SameBytes(copy.get(), self.get()))
    return Refuse(kMsgTempCopyNotOurs, copyPath);
  // The copy inherits the handles: one on this program's file would keep
  // the uninstall from deleting it.
  self.Close();
  // The copy path is quoted so a Windows folder with blanks still leaves the
  // module path, and only it, as the copy's argument.
  char commandLine[2 * kPathSize + 32];
  snprintf(commandLine, sizeof commandLine, "\"%s\" %s%s%s", copyPath, forUninstall ? kUninstallArgument : "",
           forUninstall ? " " : "", modulePath);
  char moduleFolder[kPathSize];
  memcpy(moduleFolder, modulePath, sizeof moduleFolder);
  char* lastSeparator = 0;
  for (char* p = moduleFolder; *p; p += CharacterLength(p))
    if (*p == '\\') lastSeparator = p;
  if (lastSeparator) lastSeparator[1] = 0;
  ProgramStart start = {copyPath, commandLine, 1, 0, forUninstall && lastSeparator ? moduleFolder : 0};
  StartedProgram started;
  if (System().StartProgram(start, &started)) System().ExitNow(0);
  return 0;
}

static int RunCopy(const char* argument, InstanceGuard* guard, int (*openMainDialog)(), int (*runUninstaller)()) {
  // The list's uninstaller, relaunched: the rest is its own path.
  const char* uninstallerPath = runUninstaller ? AfterUninstallArgument(argument) : 0;
  if (uninstallerPath) argument = uninstallerPath;
  if (strlen(argument) >= sizeof SourcePath) {
    Ui().MessageBox(0, kMsgArgumentTooLong, kTitleStartError, kMbOk);
    return 0;
  }
  strcpy(SourcePath, argument);
  int existed = System().MutexExists(kMutexName);
  if (!existed) {
    // Two copies started at the same instant both pass the test above:
    // the creation tells which came second.
    void* mutex = System().CreateNamedMutex(kMutexName, &existed);
    if (existed && mutex) System().CloseHandle(mutex);
    if (!existed) guard->mutex = mutex;
  }
  if (existed) {
    Ui().MessageBox(0, kMsgTwoAtOnce, kTitleStartError, kMbOk);
    return 0;
  }
  if (uninstallerPath)
    runUninstaller();
  else
    openMainDialog();
  return 0;
}

int RunInstaller(const char* argument, InstanceGuard* guard, int (*openMainDialog)(), int (*runUninstaller)()) {
  EmptyShortcutTable();
  if (argument[0] == 0) return Relaunch(0);
  // Exactly the list's argument: relaunched as from the disc, so that the
  // uninstall can delete this very file.
  if (runUninstaller && strcmp(argument, kUninstallArgument) == 0) return Relaunch(1);
  return RunCopy(argument, guard, openMainDialog, runUninstaller);
}
