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

// The relaunch copies are "dexoinst-<n>.exe", n from 1 without leading
// zeros: a name of their own, so that a later start knows what an earlier
// one left, and never today's "installer.exe" of another program or user.
static const char kCopyPrefix[] = "dexoinst-";
enum { kCopyNames = 99 };

static int IsCopyName(const char* name) {
  const size_t prefix = sizeof kCopyPrefix - 1;
  if (strncmp(name, kCopyPrefix, prefix) != 0 || name[prefix] < '1' || name[prefix] > '9') return 0;
  int n = 0;
  const char* p = name + prefix;
  for (; *p >= '0' && *p <= '9'; ++p)
    if ((n = n * 10 + (*p - '0')) > kCopyNames) return 0;
  return strcmp(p, ".exe") == 0;
}

static int CopyPath(const char* folder, int n, char* path) {
  return snprintf(path, kPathSize, "%s%s%d.exe", folder, kCopyPrefix, n) < kPathSize;
}

// A copy cannot delete its own file while it runs: what earlier runs left
// in folder goes at the next start. Each name is tried, not listed: a
// standard user of Vista and later may make files in Windows' temp folder
// but not list it. Only a file this user made is touched (another user's
// may hold the name in the shared temp folder); a copy that still runs, or
// a read-only file, cannot be deleted.
static void RemoveStaleCopies(const char* folder) {
  char path[kPathSize];
  for (int n = 1; n <= kCopyNames && CopyPath(folder, n, path); ++n)
    if (Files().TestPath(path) == kPathExists && System().IsOwnFile(path)) Files().DeleteFile(path);
}

// Makes a new copy of the program in folder under the first free name of
// its own (copyPath, 260 bytes): 1 when made. A file made new is this
// process's, whatever another user put there before; 0 when the folder
// takes no file of this user's, or every name is taken.
static int CopyInto(const char* folder, const char* modulePath, char* copyPath) {
  for (int n = 1; n <= kCopyNames; ++n) {
    if (!CopyPath(folder, n, copyPath)) ReportFatalWith(kMsgPathTooLong, folder);
    if (Files().CopyFileNew(modulePath, copyPath)) {
      // The disc's file is read-only: its copy must be deletable.
      Files().SetNormalAttributes(copyPath);
      return 1;
    }
    // Nothing stands under the name, yet none could be made: the folder refuses.
    if (Files().TestPath(copyPath) == kPathMissing) return 0;
  }
  return 0;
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
  char userTemp[kPathSize];
  int length = System().GetUserTempFolder(userTemp, sizeof userTemp);
  int hasUserTemp = length > 0 && length < kPathSize && PathExists(userTemp);
  RemoveStaleCopies(tempFolder);
  if (hasUserTemp) RemoveStaleCopies(userTemp);
  // A user who may not create files in Windows' temp folder (a limited
  // account) runs the copy from the user's own.
  char copyPath[kPathSize];
  if (!CopyInto(tempFolder, modulePath, copyPath) && !(hasUserTemp && CopyInto(userTemp, modulePath, copyPath)))
    return Refuse(kMsgTempCopyCannotMake, tempFolder);

  // Every user may write the temp folder: only a file that holds this
  // program is started, and it is held shut to writers until it runs.
  OpenStream copy(copyPath, kOpenReadLocked);
  OpenStream self(modulePath, kOpenRead);
  if (!copy.get() || !self.get() || !SameBytes(copy.get(), self.get())) {
    // Made new by this process, changed since by another of this user's.
    copy.Close();
    Files().DeleteFile(copyPath);
    return Refuse(kMsgTempCopyNotOurs, copyPath);
  }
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
  copy.Close();
  Files().DeleteFile(copyPath);
  return 0;
}

// This process's own file when it is a relaunch copy: 1 with its path.
static int OwnCopyPath(char* self, char* folder) {
  int n = System().GetModulePath(self, kPathSize);
  if (n <= 0 || n >= kPathSize) return 0;
  int name = 0;
  for (int i = 0; self[i]; i += CharacterLength(self + i))
    if (self[i] == '\\') name = i + 1;
  memcpy(folder, self, name);
  folder[name] = 0;
  return IsCopyName(self + name);
}

// A copy cannot delete its own file while it runs; the next start deletes
// it. In the user's own temp folder, which no other user writes, Windows NT
// is also asked to delete it at its own next start, where this user may ask
// (an administrator); in Windows' temp folder another user's file might
// stand under the name by then.
static void AskToRemoveOwnCopyAtRestart() {
  char self[kPathSize], folder[kPathSize], userTemp[kPathSize];
  int length = System().GetUserTempFolder(userTemp, sizeof userTemp);
  if (OwnCopyPath(self, folder) && length > 0 && length < kPathSize && strcmp(folder, userTemp) == 0)
    Files().DeleteAtRestart(self);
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
  AskToRemoveOwnCopyAtRestart();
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
