#include "main_dialog_logic.h"

#include <stdio.h>
#include <string.h>

#include "code_page.h"
#include "file_system.h"
#include "install_game.h"
#include "install_record.h"
#include "install_run.h"
#include "install_settings.h"
#include "installer_state.h"
#include "messages.h"
#include "processes.h"
#include "programs_entry.h"
#include "removal_without_log.h"
#include "report_fatal.h"
#include "resources.h"
#include "uninstall.h"

static const unsigned kCreateDefaultErrorMode = 0x04000000;
static const unsigned kNormalPriorityClass = 0x00000020;

void MainDialogPlaces(int screenWidth, int screenHeight, WindowPlace places[kMainDialogPlaces]) {
  places[0] = WindowPlace{(screenWidth - 310) / 2, (screenHeight - 360) / 2, 310, 360};
  places[1] = WindowPlace{5, 295, 95, 30};
  places[2] = WindowPlace{105, 295, 95, 30};
  places[3] = WindowPlace{205, 295, 95, 30};
}

void BuildRecordKeyPaths() {
  const char* bland = InstallSettings.bland;
  const char* title = InstallSettings.title;
  // A key that does not fit is never cut: it would name another key.
  int length = snprintf(RecordKeyPath, sizeof RecordKeyPath, "software\\%s\\%s", bland, title);
  if (length >= kPathSize) {
    RecordKeyPath[0] = 0;
    ReportFatal(kMsgKeyPathTooLong);
  }
  // The brand key is the front of the record key, so it fits as well.
  const size_t brandLength = sizeof "software\\" - 1 + strlen(bland);
  memcpy(BrandKeyPath, RecordKeyPath, brandLength);
  BrandKeyPath[brandLength] = 0;
}

// The caption and the record key each become a line of the install log
// behind a one-byte marker, and the log reader takes lines of at most 259
// bytes: both must leave room for the marker, or the uninstall would refuse
// the log that this installation wrote. Only an installation writes them.
static const int kLoggedTextLimit = kPathSize - 2;

static void CheckLoggedTexts() {
  if ((int)strlen(RecordKeyPath) > kLoggedTextLimit) ReportFatal(kMsgKeyPathTooLong);
  if ((int)strlen(InstallSettings.caption) > kLoggedTextLimit) ReportFatalWith(kMsgValueTooLong, "caption");
}

int ReadInstalledState() { return ReadRecordValue(GameExePath, RecordKeyPath, "exepath", sizeof GameExePath); }

int InstalledStateAtOpen(WindowHandle dialog) {
  TakeBackInterruptedRun(dialog);
  return ReadInstalledState();
}

void InstallButton(MainDialogView& view, WindowHandle dialog, int (*installGame)()) {
  CheckLoggedTexts();
  // No input while the installation runs, as if the options dialog were
  // modal to this one.
  view.EnableInput(0);
  int installed = installGame();
  view.EnableInput(1);
  if (!installed) return;
  // SourceDrive (100 bytes) always leaves room for the folder's name.
  char program[kPathSize];
  char folder[kPathSize];
  snprintf(program, sizeof program, "%sDirectX\\dxsetup.exe", SourceDrive);
  snprintf(folder, sizeof folder, "%sDirectX\\", SourceDrive);
  if (PathExists(program) && Ui().MessageBox(dialog, kMsgAskDirectX, kTitleDirectXConfirm, kMbYesNo) == kIdYes) {
    ProgramStart start = {program, 0, 0, kCreateDefaultErrorMode | kNormalPriorityClass, folder};
    StartedProgram started;
    void* elevated;
    if (System().StartProgram(start, &started)) {
      System().WaitForProgram(started.process);
      System().CloseHandle(started.thread);
      System().CloseHandle(started.process);
    } else if (System().StartNeedsElevation() && System().StartProgramElevated(program, folder, &elevated)) {
      // Vista and later: the set-up asks for administrator rights, which
      // only a start through the shell lets Windows ask the user for.
      System().WaitForProgram(elevated);
      System().CloseHandle(elevated);
    }
  }
  view.SetButtonStates(1);
}

static int HasExtension(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; p += CharacterLength(p))
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return strchr(name, '.') != 0;
}

int FindGameProgram(const char* path, char* found, int foundSize) {
  if (HasExtension(path)) {
    if ((int)strlen(path) >= foundSize || !PathExists(path)) return 0;
    strcpy(found, path);
    return 1;
  }
  static const char* const kExtensions[] = {".com", ".exe", ".bat", ".cmd"};
  for (const char* extension : kExtensions) {
    if (snprintf(found, foundSize, "%s%s", path, extension) < foundSize && PathExists(found)) return 1;
  }
  return 0;
}

int RunGameButton(MainDialogView& view, WindowHandle dialog) {
  char gameFolder[kPathSize];
  if (ReadRecordValue(gameFolder, RecordKeyPath, "gamedir", sizeof gameFolder)) System().SetCurrentFolder(gameFolder);
  if (InstallSettings.hasExecmessage) Ui().MessageBox(dialog, InstallSettings.execmessage, kTitleRunConfirm, kMbOk);

  char program[kPathSize];
  if (FindGameProgram(GameExePath, program, sizeof program)) {
    // The game gets an empty command line, not even its own name.
    ProgramStart start = {program, "", 1, 0, 0};
    StartedProgram started;
    if (System().StartProgram(start, &started)) System().ExitNow(0);
  }
  char text[kPathSize + 64];
  snprintf(text, sizeof text, kMsgCannotStartGame, GameExePath);
  Ui().MessageBox(dialog, text, kTitleStartError, kMbOk);
  view.End(0);
  return 0;
}

// Windows compares file names without regard to ASCII case.
static int SameFolder(const char* a, const char* b) { return ComparePathsFolded(a, b) == 0; }

// Length of path up to and with its last backslash.
static int FolderPartLength(const char* path) {
  int folder = 0;
  for (const char* p = path; *p; p += CharacterLength(p))
    if (*p == '\\') folder = (int)(p - path) + 1;
  return folder;
}

// A process's current folder cannot be removed: one inside the installation
// (the uninstaller beside the game, started by hand) becomes this program's
// own folder, the temp folder, for the uninstall.
static void LeaveTheInstallation() {
  char current[kPathSize], gameFolder[kPathSize], self[kPathSize];
  int n = System().GetCurrentFolder(current, sizeof current);
  if (n <= 0 || n + 2 > kPathSize || !ReadRecordValue(gameFolder, RecordKeyPath, "gamedir", sizeof gameFolder)) return;
  if (FolderPartLength(current) != n) strcat(current, "\\");
  size_t length = strlen(gameFolder);
  if (strlen(current) < length) return;
  current[length] = 0;
  if (!SameFolder(current, gameFolder)) return;
  int m = System().GetModulePath(self, sizeof self);
  if (m <= 0 || m >= kPathSize) return;
  self[FolderPartLength(self)] = 0;
  System().SetCurrentFolder(self);
}

// The uninstall's question, then uninstall() (or, when the log in
// gameFolder is gone, what can be removed without it) and the result's boxes.
static int UninstallRoadWith(WindowHandle owner, int (*uninstall)(), int ownsRecord, const char* gameFolder) {
  char question[kPathSize + 128];
  snprintf(question, sizeof question, kMsgAskUninstall, InstallSettings.caption);
  if (Ui().MessageBox(owner, question, kTitleUninstallConfirm, kMbYesNo) != kIdYes) return 0;
  LeaveTheInstallation();
  // The entry is known by its installation's folder, which the uninstall deletes.
  HoldUninstallerPicture();
  // The entry goes with the record: it would start an uninstall of nothing.
  if (RemoveWithoutLog(gameFolder, ownsRecord) || uninstall()) {
    if (ownsRecord) DeleteProgramsEntry(gameFolder);
    Ui().MessageBox(owner, kMsgUninstalled, kTitleUninstallDone, kMbOk);
  } else {
    KeepUninstaller();
    // The file that stands (the game still running, say) is named first.
    char failed[kPathSize + 256];
    failed[0] = 0;
    if (UninstallStandingFile[0]) snprintf(failed, sizeof failed, kMsgFileCannotDelete, UninstallStandingFile);
    snprintf(failed + strlen(failed), sizeof failed - strlen(failed), "%s", kMsgUninstallFailed);
    if (Ui().MessageBox(owner, failed, kTitleUninstallFailed, kMbYesNo) != kIdYes) return 0;
    // Another installation's record and entry are not this one's to forget.
    if (!ownsRecord) return 1;
    DeleteInstallRecord();
    DeleteProgramsEntry(gameFolder);
    DeleteUninstallerAt(gameFolder);
  }
  return 1;
}

int UninstallRoad(WindowHandle owner) {
  char gameFolder[kPathSize];
  if (!ReadRecordValue(gameFolder, RecordKeyPath, "gamedir", sizeof gameFolder)) gameFolder[0] = 0;
  return UninstallRoadWith(owner, UninstallGame, 1, gameFolder);
}

void UninstallButton(MainDialogView& view, WindowHandle dialog) {
  if (UninstallRoad(dialog)) view.SetButtonStates(0);
}

// The installation the list's uninstaller lies in, and whether the record
// and the entry are its own.
static char ListUninstallerFolder[kPathSize];
static int ListUninstallerOwnsRecord;

static int UninstallListInstallation() { return UninstallGameAt(ListUninstallerFolder, ListUninstallerOwnsRecord); }

// Length of path up to and with the backslash before its last part.
static int ParentFolderLength(const char* path) {
  int last = 0, before = 0;
  for (const char* p = path; *p; p += CharacterLength(p))
    if (*p == '\\') {
      before = last;
      last = (int)(p - path) + 1;
    }
  return before;
}

int RunListUninstaller() {
  ReadInstallSettings();
  BuildRecordKeyPaths();
  // SourcePath is "<game folder>uninst\installer.exe". Only the installation
  // this uninstaller belongs to, recorded for the user it runs as, is
  // removed: started as another account (an administrator's password typed
  // for a standard user), this user's record names another folder or none.
  char ownFolder[kPathSize];
  int length = ParentFolderLength(SourcePath);
  memcpy(ownFolder, SourcePath, length);
  ownFolder[length] = 0;
  char recorded[kPathSize];
  int hasRecord = ReadRecordValue(recorded, RecordKeyPath, "gamedir", sizeof recorded);
  int recordIsOurs = hasRecord && SameFolder(recorded, ownFolder);
  char log[kPathSize];
  char programs[kPathSize];
  if (!ReadProgramsFolder(programs, sizeof programs)) programs[0] = 0;
  // Started as another account (an administrator's password typed for a
  // standard user), the log names the Start menu of the user who installed.
  int othersOnly = !recordIsOurs && snprintf(log, sizeof log, "%sinstlog.txt", ownFolder) < (int)sizeof log &&
                   LogNamesOnlyOtherStartMenus(log, programs);
  if (length == 0 || othersOnly) {
    char text[kPathSize + 256];
    snprintf(text, sizeof text, kMsgNotThisUsersInstallation, ownFolder);
    Ui().MessageBox(0, text, kTitleUninstallFailed, kMbOk);
    return 0;
  }
  // The current folder is the uninstaller's, which the uninstall removes.
  char self[kPathSize];
  int n = System().GetModulePath(self, sizeof self);
  if (n > 0 && n < kPathSize) {
    self[FolderPartLength(self)] = 0;
    System().SetCurrentFolder(self);
  }
  memcpy(ListUninstallerFolder, ownFolder, sizeof ListUninstallerFolder);
  ListUninstallerOwnsRecord = recordIsOurs || !hasRecord;
  return UninstallRoadWith(0, UninstallListInstallation, ListUninstallerOwnsRecord, ownFolder);
}

static int g_commandRunning;

int MainDialogBusy() { return g_commandRunning; }

int MainDialogCommand(MainDialogView& view, WindowHandle dialog, unsigned long command, int (*installGame)()) {
  // An Install inside a running installation would open a second options
  // dialog and send the rest of the copy elsewhere.
  if (g_commandRunning) return 1;
  CommandRunning running(&g_commandRunning);
  switch (command) {
    case IDC_INSTALL:
      InstallButton(view, dialog, installGame);
      break;
    case IDC_RUNGAME:
      return RunGameButton(view, dialog);
    case IDC_UNINSTALL:
      UninstallButton(view, dialog);
      break;
  }
  return 1;
}
