#include "install_game.h"

#include <stdio.h>
#include <string.h>

#include "create_path.h"
#include "file_system.h"
#include "install_log.h"
#include "install_record.h"
#include "log_line_check.h"
#include "menu_log_line.h"
#include "install_run.h"
#include "install_settings.h"
#include "installer_state.h"
#include "messages.h"
#include "options_dialog.h"
#include "processes.h"
#include "programs_entry.h"
#include "shell_link.h"
#include "text_file.h"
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
static void AddShortcut(const char* programs, const char* folder, const char* name, const char* target) {
  char path[kJoinedSize];
  snprintf(path, sizeof path, "%s\\%s.lnk", folder, name);
  char fileName[kJoinedSize];
  snprintf(fileName, sizeof fileName, "%s.lnk", name);
  char line[kLogLineSize];
  // Its line, one byte longer than the path, must fit the log as well.
  if (strlen(path) >= kPathSize ||
      !FormatShortcutLine(line, programs, InstallSettings.maker, InstallSettings.caption, fileName)) {
    Tell(kMsgShortcutTooLong, path);
    return;
  }
  if (strlen(target) >= kPathSize) {
    Tell(kMsgShortcutTooLong, target);
    return;
  }
  AppendInstallLog(InstallLogPath, line);
  if (!CreateShortcut(path, target)) Tell(kMsgShortcutCannotCreate, path);
}

static void CreateStartMenuEntries(const char* programs) {
  char gameFolder[kJoinedSize];
  snprintf(gameFolder, sizeof gameFolder, "%s\\%s\\%s", programs, InstallSettings.maker, InstallSettings.caption);
  // Its line, marker and all, must fit the uninstall's 259-byte lines.
  char line[kLogLineSize];
  if (strlen(gameFolder) + 1 >= kPathSize ||
      !FormatMenuLine(line, programs, InstallSettings.maker, InstallSettings.caption)) {
    Tell(kMsgStartMenuFolderTooLong, gameFolder);
    return;
  }
  AppendInstallLog(InstallLogPath, line);
  // A folder that cannot be made (a name this system cannot hold) gets no
  // shortcuts, and the player is told once.
  if (!CreatePath(gameFolder)) {
    Tell(kMsgStartMenuFolderCannotCreate, gameFolder);
    return;
  }

  AddShortcut(programs, gameFolder, InstallSettings.title, GameExePath);
  for (int i = 0; i < kShortcutCount; ++i) {
    const ShortcutEntry& entry = ShortcutTable[i];
    if (entry.name[0] == 0) continue;
    // InstallFolder ends in a backslash; the target keeps the second one.
    char target[kJoinedSize];
    snprintf(target, sizeof target, "%s\\%s", InstallFolder, entry.target);
    AddShortcut(programs, gameFolder, entry.name, target);
  }
}

static void LogUninstallerFile(const char* path) {
  char line[kPathSize + 1];
  snprintf(line, sizeof line, "%c%s", kLogUninstallerMark, path);
  AppendInstallLog(InstallLogPath, line);
}

// Copies from to path, logged first as a file of the uninstaller, through a
// temporary name beside it and a rename: a process ended on the way leaves
// the file that stood there whole. A disc's files are read-only, their copies
// must not be.
// The whole file fresh takes path's name (written is 0 when it is not whole).
static int PutInPlace(const char* fresh, const char* path, int written) {
  if (written) {
    Files().SetNormalAttributes(path);
    written = Files().CanRenameFileOver()
                  ? Files().RenameFileOver(fresh, path)
                  : (Files().DeleteFile(path) || !PathExists(path)) && Files().RenameFile(fresh, path);
  }
  if (!written) Files().DeleteFile(fresh);
  return written;
}

// The temporary name beside path, logged with it; 0 when it does not fit.
static int LogWithTemporary(const char* path, char* fresh) {
  if (snprintf(fresh, kPathSize, "%s.new", path) >= kPathSize) return 0;
  LogUninstallerFile(fresh);
  LogUninstallerFile(path);
  Files().SetNormalAttributes(fresh);
  return 1;
}

static int CopyLogged(const char* from, const char* path) {
  char fresh[kPathSize];
  if (!LogWithTemporary(path, fresh)) return 0;
  int copied = Files().CopyFileOver(from, fresh);
  Files().SetNormalAttributes(fresh);
  return PutInPlace(fresh, path, copied);
}

// The uninstaller's folder in the installation and the path of its file
// name in it; 0 when a path is too long.
static int UninstallerPath(char* path, char* folder, const char* name) {
  return snprintf(folder, kPathSize, "%s%s\\", InstallFolder, kUninstallerFolder) < kPathSize &&
         snprintf(path, kPathSize, "%s%s", folder, name) < kPathSize;
}

// The folder logged first, and made through CreatePath, so that a run broken
// off takes it away again.
static void MakeUninstallerFolder(const char* folder) {
  if (PathExists(folder)) return;
  char line[kPathSize + 1];
  snprintf(line, sizeof line, ":%s", folder);
  AppendInstallLog(InstallLogPath, line);
  CreatePath(folder);
}

// The title picture of the disc in the drive, when it has one. Without its
// picture the uninstaller works all the same.
static void CopyUninstallerPicture() {
  char folder[kPathSize], picture[kPathSize];
  if (!PathExists("installer.bmp") || !UninstallerPath(picture, folder, "installer.bmp")) return;
  MakeUninstallerFolder(folder);
  CopyLogged("installer.bmp", picture);
}

// The rest of the uninstaller beside the game: this program and install.txt
// as it was read. 1 with its program's path in uninstaller.
static int CopyUninstaller(char* uninstaller) {
  char folder[kPathSize], program[kPathSize], settings[kPathSize], self[kPathSize];
  if (!UninstallerPath(program, folder, "installer.exe") || !UninstallerPath(settings, folder, "install.txt")) {
    Tell(kMsgPathTooLong, folder);
    return 0;
  }
  int length = System().GetModulePath(self, sizeof self);
  if (length <= 0 || length >= kPathSize) {
    Tell(kMsgUninstallerCannotCopy, program);
    return 0;
  }
  MakeUninstallerFolder(folder);
  if (!CopyLogged(self, program)) {
    Tell(kMsgUninstallerCannotCopy, program);
    return 0;
  }
  char fresh[kPathSize];
  int written = LogWithTemporary(settings, fresh);
  if (written) {
    OpenStream stream(fresh, kOpenWrite);
    written = stream.get() && WriteText(stream.get(), ScriptBuffer) && Files().FlushToDisk(stream.get());
    stream.Close();
    written = PutInPlace(fresh, settings, written);
  }
  if (!written) {
    Tell(kMsgUninstallerCannotCopy, settings);
    return 0;
  }
  memcpy(uninstaller, program, kPathSize);
  return 1;
}

// KiB of the files the log names inside the installation folder.
static unsigned InstalledKiB() {
  TextReader reader;
  if (!OpenTextReader(&reader, InstallLogPath)) return 0;
  size_t folderLength = strlen(InstallFolder);
  unsigned long long bytes = 0;
  char line[kPathSize];
  int length = 0, c;
  do {
    c = ReadTextChar(&reader);
    if (c != '\n' && c != -1) {
      if (length < kPathSize - 1) line[length++] = (char)c;
      continue;
    }
    line[length] = 0;
    const char* path = line[0] == kLogUninstallerMark ? line + 1 : line;
    long size;
    if (length > 0 && strncmp(path, InstallFolder, folderLength) == 0 && Files().FileLength(path, &size) && size > 0)
      bytes += (unsigned long)size;
    length = 0;
  } while (c != -1);
  CloseTextReader(&reader);
  return (unsigned)((bytes + 1023) / 1024);
}

// The entry in Windows' list of installed programs, after the record.
static void WriteEntry(const char* uninstaller) {
  char uninstallString[kPathSize + 32], icon[kPathSize + 8], today[9];
  snprintf(uninstallString, sizeof uninstallString, "\"%s\" %s", uninstaller, kUninstallArgument);
  snprintf(icon, sizeof icon, "%s,0", GameExePath);
  System().GetToday(today);
  // The version the studio gave the installer on its discs (the uninstaller
  // beside the game is the same file).
  char version[64];
  if (System().GetProgramVersion(version, sizeof version) <= 0) version[0] = 0;
  ProgramsEntry entry = {InstallSettings.caption, uninstallString, icon, InstallSettings.maker, version,
                         InstallFolder, today, InstalledKiB()};
  // The installation stands: the disc's Uninstall still removes it.
  if (!WriteProgramsEntry(entry)) Ui().MessageBox(MainDialogWindow, kMsgEntryCannotWrite, kTitleInstallError, kMbOk);
}

static unsigned char g_heldPicture[kHeldPictureSize];
static int g_heldPictureLength = -1;  // none held

// The recorded installation folder, where the uninstall itself would act:
// never a relative folder.
static int RecordedGameFolder(char* gameFolder) {
  return ReadRecordValue(gameFolder, RecordKeyPath, "gamedir", kPathSize) && IsAbsoluteLocalFolder(gameFolder);
}

void HoldUninstallerPicture() {
  g_heldPictureLength = -1;
  char gameFolder[kPathSize], picture[kPathSize];
  if (!RecordedGameFolder(gameFolder) ||
      snprintf(picture, sizeof picture, "%s%s\\installer.bmp", gameFolder, kUninstallerFolder) >= kPathSize)
    return;
  OpenStream stream(picture, kOpenRead);
  if (!stream.get()) return;
  int length = 0;
  for (int n; length < kHeldPictureSize; length += n) {
    n = Files().Read(stream.get(), g_heldPicture + length, kHeldPictureSize - length);
    if (n < 0) return;
    if (n == 0) break;
  }
  // One that fills the buffer may go on: a picture cut short is none.
  if (length == kHeldPictureSize) return;
  g_heldPictureLength = length;
}

// The picture held before the uninstall, back in the uninstaller's folder.
static void PutBackUninstallerPicture() {
  char folder[kPathSize], picture[kPathSize];
  if (g_heldPictureLength < 0 || !UninstallerPath(picture, folder, "installer.bmp") || PathExists(picture)) return;
  MakeUninstallerFolder(folder);
  char fresh[kPathSize];
  if (!LogWithTemporary(picture, fresh)) return;
  OpenStream stream(fresh, kOpenWrite);
  int written = stream.get() && Files().Write(stream.get(), g_heldPicture, g_heldPictureLength) == g_heldPictureLength;
  stream.Close();
  // A picture cut short is no picture; without it the uninstaller works all the same.
  PutInPlace(fresh, picture, written);
}

void KeepUninstaller() {
  char gameFolder[kPathSize], program[kPathSize], log[kPathSize];
  if (!RecordedGameFolder(gameFolder) ||
      snprintf(program, sizeof program, "%s%s\\installer.exe", gameFolder, kUninstallerFolder) >= kPathSize ||
      snprintf(log, sizeof log, "%sinstlog.txt", gameFolder) >= kPathSize || PathExists(program) || !PathExists(log))
    return;
  // A cut log takes no line: it would join the half line, and a line the
  // uninstall cannot read refuses the whole log.
  if (InstallLogIsCut(log)) return;
  char folder[kPathSize];
  memcpy(folder, InstallFolder, sizeof folder);
  memcpy(InstallFolder, gameFolder, sizeof InstallFolder);
  memcpy(InstallLogPath, log, sizeof InstallLogPath);
  char uninstaller[kPathSize];
  if (CopyUninstaller(uninstaller)) PutBackUninstallerPicture();
  memcpy(InstallFolder, folder, sizeof InstallFolder);
}

int InstallGame() {
  // Shortcuts of an earlier installation in this run are not this one's.
  EmptyShortcutTable();
  // The picture before the file list, while the first disc is in the drive
  // (a disc change takes it out); the rest once the game is copied, so that a
  // drive too small for the game stops at the game's own files.
  SetBeforeFileList(CopyUninstallerPicture);
  int ran = CurrentOptionsDialog().Run();
  SetBeforeFileList(0);
  if (!ran) return 0;
  char uninstaller[kPathSize];
  int hasUninstaller = CopyUninstaller(uninstaller);

  char line[kPathSize + 1];
  snprintf(line, sizeof line, ">%s", InstallSettings.caption);
  AppendInstallLog(InstallLogPath, line);
  snprintf(line, sizeof line, "?%s", RecordKeyPath);
  AppendInstallLog(InstallLogPath, line);

  char programs[kPathSize];
  if (ReadProgramsFolder(programs, kPathSize)) CreateStartMenuEntries(programs);

  // Last: only a complete installation has a record; then the log says the
  // run completed (a run ended before that is taken back, record and all).
  int recorded = WriteRecordValue(SourceDrive, RecordKeyPath, "instdrv");
  recorded &= WriteRecordValue(GameExePath, RecordKeyPath, "exepath");
  recorded &= WriteRecordValue(ChosenOption, RecordKeyPath, "instopt");
  recorded &= WriteRecordValue(InstallFolder, RecordKeyPath, "gamedir");
  // For an uninstall that finds the log gone: which folders above were made for it.
  char made[kPathSize];
  if (OutermostFolderMade(made)) WriteRecordValue(made, RecordKeyPath, "madedir");
  CompleteInstallRun();
  EndInstallRun();
  // The files are installed and logged all the same.
  if (!recorded) Ui().MessageBox(MainDialogWindow, kMsgRecordCannotWrite, kTitleInstallError, kMbOk);
  // After the record and the run's end: an entry never starts the uninstall
  // of a run that is taken back. Written without a record too: the
  // uninstaller it starts works from its own log.
  if (hasUninstaller) WriteEntry(uninstaller);
  return 1;
}
