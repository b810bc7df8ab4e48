#include "options_dialog.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "code_page.h"
#include "create_path.h"
#include "file_list.h"
#include "format_path.h"
#include "install_log.h"
#include "install_run.h"
#include "install_settings.h"
#include "installer_state.h"
#include "log_line_check.h"
#include "messages.h"
#include "processes.h"
#include "record_key_names.h"
#include "report_fatal.h"
#include "resources.h"
#include "script_reader.h"
#include "start_menu_names.h"
#include "text_file.h"
#include "user_interface.h"
#include "writable_folder.h"

static char Notes[kNotesSize + 1];

static OptionsDialog* g_dialog;

OptionsDialog& CurrentOptionsDialog() { return *g_dialog; }
void UseOptionsDialog(OptionsDialog* dialog) { g_dialog = dialog; }

// Index of the first backslash at or after from, or of the end of the text.
// Double-byte characters are stepped over whole: their trail byte may be 0x5C.
static int NextSeparator(const char* path, int from) {
  int i = 0;
  while (path[i] != 0 && !(i >= from && path[i] == '\\')) i += CharacterLength(path + i);
  return i;
}

// Length of the path up to and with its last backslash; 0 when it has none.
static int FolderLength(const char* path) {
  int length = 0;
  for (int i = NextSeparator(path, 0); path[i] != 0; i = NextSeparator(path, i + 1)) length = i + 1;
  return length;
}

static void DeriveSourcePaths() {
  // The drive root: up to the first backslash from the third byte on, so a
  // network path keeps its leading pair (\\server\).
  int drive = NextSeparator(SourcePath, 2);
  if (drive + 2 > kSourceDriveSize) {
    char whole[kSourcePathSize + 1];
    snprintf(whole, sizeof whole, "%.*s\\", drive, SourcePath);
    ReportFatalWith(kMsgPathTooLong, whole);
  }
  memcpy(SourceDrive, SourcePath, drive);
  SourceDrive[drive] = '\\';
  SourceDrive[drive + 1] = 0;

  int folder = FolderLength(SourcePath);
  memcpy(SourceFolder, SourcePath, folder);
  SourceFolder[folder] = 0;
}

static void ShowDefaultDestination(OptionsDialogView& view) {
  char windows[kPathSize] = "";
  System().GetWindowsFolder(windows, sizeof windows);
  int root = NextSeparator(windows, 0);
  if (windows[root] == '\\') ++root;
  windows[root] = 0;
  FormatPath(InstallFolder, "%sProgram Files\\%s\\", windows, InstallSettings.bland);
  // Where this process may not write Program Files (Vista and later
  // unelevated, a limited account), the user's own programs folder.
  char existing[kPathSize], user[kPathSize];
  int length = 0;
  if (!CanWriteAlong(InstallFolder, existing) && (length = System().GetUserProgramsFolder(user, sizeof user)) > 0)
    FormatPath(InstallFolder, "%s%s\\", user, InstallSettings.bland);
  view.SetItemText(IDC_DESTINATION, InstallFolder);
}

static void ShowNotes(OptionsDialogView& view) {
  // Byte mode: the line ends reach the control as stored. A zero byte in the
  // file ends the text there.
  int n = ReadByteFile("comment.txt", Notes, kNotesSize);
  if (n < 0) return;
  Notes[n] = 0;
  view.SetItemText(IDC_NOTES, Notes);
}

int DecimalValue(const char* word) {
  // strtol reads as atoi does, but a number too large for an int is clamped
  // instead of undefined.
  long value = strtol(word, 0, 10);
  if (value > 0x7FFFFFFFL) return 0x7FFFFFFF;
  if (value < -0x7FFFFFFFL - 1) return -0x7FFFFFFF - 1;
  return (int)value;
}

static void FillOptionList(OptionsDialogView& view) {
  view.ClearOptions();
  for (int n = 0; n < kFileListCount; ++n) {
    char name[32];
    snprintf(name, sizeof name, "filelist%d.txt", n);
    int length = ReadTextFile(name, FileListBuffer, kFileListSize);
    if (length < 0) {
      if (n == 0) ReportFatal(kMsgNoFileList0);
      break;
    }
    FileListBuffer[length] = 0;
    char optionName[kPathSize], size[kPathSize];
    const char* text = FileListBuffer;
    int at = SkipBlanks(text);
    at += ReadQuoted(text + at, optionName, sizeof optionName, kMsgFileListStringTooLong);
    at += ExpectComma(text + at);
    ReadWord(text + at, size, sizeof size, kMsgFileListStringTooLong);
    char entry[kPathSize + 32];
    snprintf(entry, sizeof entry, kFmtOptionEntry, optionName, DecimalValue(size));
    view.AddOption(entry);
  }
}

void OpenOptionsDialog(OptionsDialogView& view) {
  // The copy's progress windows repaint the dialog through this handle.
  OptionsDialogWindow = view.Window();

  WindowRect r = view.Rect();
  int width = r.right - r.left, height = r.bottom - r.top;
  view.Move((view.ScreenWidth() - width) / 2, (view.ScreenHeight() - height) / 2, width, height);

  char title[kSettingSize + 32];
  snprintf(title, sizeof title, kFmtDialogTitle, InstallSettings.caption);
  view.SetTitle(title);

  DeriveSourcePaths();
  ShowDefaultDestination(view);
  ShowNotes(view);
  FillOptionList(view);
  view.SelectOption(0);
  view.Repaint();
}

// A refusal, in a box owned by the dialog; the dialog stays as it was.
static void Refuse(OptionsDialogView& view, const char* format, const char* path) {
  char text[1024];
  snprintf(text, sizeof text, format, path);
  Ui().MessageBox(view.Window(), text, kTitleInstallError, kMbOk);
}

void BrowseForInstallFolder(OptionsDialogView& view) {
  char picked[kPathSize];
  if (!view.PickFolder(picked)) return;
  size_t length = strlen(picked);
  // The last character, not the last byte: a trail byte 0x5C ends no folder.
  int needsBackslash = length == 0 || FolderLength(picked) != (int)length;
  if (length + needsBackslash >= kPathSize) {
    char whole[kPathSize + 1];
    snprintf(whole, sizeof whole, "%s\\", picked);
    Refuse(view, kMsgPathTooLong, whole);
    return;
  }
  memcpy(InstallFolder, picked, length);
  if (needsBackslash) InstallFolder[length++] = '\\';
  InstallFolder[length] = 0;
  view.SetItemText(IDC_DESTINATION, InstallFolder);
}

static int Ask(OptionsDialogView& view, const char* format, const char* folder, const char* title) {
  char text[1024];
  snprintf(text, sizeof text, format, folder);
  return Ui().MessageBox(view.Window(), text, title, kMbYesNo) == kIdYes;
}

// Steps of Start up to the user's agreement: 1 with the confirmed folder in
// candidate, 0 when the dialog goes back to the user.
static int ConfirmInstallFolder(OptionsDialogView& view, char* candidate, int* option) {
  view.GetItemText(IDC_DESTINATION, InstallFolder, kPathSize);
  if (InstallFolder[0] == 0 || InstallFolder[1] != ':') {
    Ui().MessageBox(view.Window(), kMsgNotAbsolute, kTitleInstallError, kMbOk);
    return 0;
  }
  // Refused whole before anything is made: the folder, and the log in it,
  // must fit a path buffer.
  char joined[kPathSize * 2];
  snprintf(joined, sizeof joined, "%s%s\\", InstallFolder, InstallSettings.title);
  char logPath[kPathSize * 2 + 16];
  snprintf(logPath, sizeof logPath, "%sinstlog.txt", joined);
  if (strlen(logPath) >= kPathSize) {
    Refuse(view, kMsgPathTooLong, strlen(joined) >= kPathSize ? joined : logPath);
    return 0;
  }
  // A folder the uninstall would refuse (relative to a drive's current
  // folder, with "." or "..", a wildcard or a "/") is never installed into.
  if (!IsAbsoluteLocalFolder(joined)) {
    Ui().MessageBox(view.Window(), kMsgNotAbsolute, kTitleInstallError, kMbOk);
    return 0;
  }
  // Refused before anything is made, not half way through the copy.
  char existing[kPathSize];
  if (!CanWriteAlong(joined, existing)) {
    Refuse(view, kMsgFolderNotWritable, existing);
    return 0;
  }
  memcpy(candidate, joined, strlen(joined) + 1);
  *option = view.SelectedOption();
  if (!PathExists(candidate)) {
    if (!Ask(view, kMsgAskCreateFolder, candidate, kTitleCreateFolderConfirm)) return 0;
    // The run begins with the folders it makes, so that they are known.
    BeginInstallRun(candidate);
    if (!CreatePath(candidate)) {
      // The parents made on the way stay, as after any refusal.
      EndInstallRun();
      Refuse(view, kMsgCreateFolderFailed, candidate);
      return 0;
    }
    return 1;
  }
  if (!Ask(view, kMsgAskInstallHere, candidate, kTitleFolderConfirm)) return 0;
  BeginInstallRun(candidate);
  return 1;
}

static void (*g_beforeFileList)();

void SetBeforeFileList(void (*step)()) { g_beforeFileList = step; }

int BeginInstallation(OptionsDialogView& view) {
  RefuseUnfitStartMenuNames();
  RefuseUnfitRecordKeyNames();
  char candidate[kPathSize];
  int option = 0;
  if (!ConfirmInstallFolder(view, candidate, &option)) return 0;

  // No way back to the dialog from here on.
  memcpy(InstallFolder, candidate, strlen(candidate) + 1);
  ChosenOption[0] = (char)('0' + option);
  ChosenOption[1] = 0;

  char listPath[kPathSize];
  FormatPath(listPath, "%sfilelist%d.txt", SourceFolder, option);
  memset(FileListBuffer, 0, sizeof FileListBuffer);
  int length = ReadTextFile(listPath, FileListBuffer, kFileListSize);
  if (length < 0) ReportFatalWith(kMsgCannotOpen, listPath);
  FileListBuffer[length] = 0;

  FormatPath(InstallLogPath, "%s%s", InstallFolder, "instlog.txt");
  int logExisted = PathExists(InstallLogPath);
  CreateInstallLog(InstallLogPath);
  NoteInstallLogCreated(logExisted);
  LogFoldersMadeSoFar();
  if (g_beforeFileList) g_beforeFileList();
  return 1;
}

void StartInstallation(OptionsDialogView& view) {
  // No input while the installation asks, copies and completes, as for a
  // modal box; a refusal gives the dialog back.
  view.EnableInput(0);
  if (!BeginInstallation(view)) {
    view.EnableInput(1);
    return;
  }
  if (!RunFileList(view.Window())) ReportFatal(kMsgCopyFailed);
  view.End(1);
}

static int g_commandRunning;

int OptionsDialogBusy() { return g_commandRunning; }

void OptionsDialogCommand(OptionsDialogView& view, unsigned long command) {
  // A second Start inside the first would copy and log everything twice;
  // a Browse inside it would move the rest of the copy to another folder.
  if (g_commandRunning || (command != IDC_BROWSE && command != IDC_START)) return;
  CommandRunning running(&g_commandRunning);
  if (command == IDC_BROWSE)
    BrowseForInstallFolder(view);
  else
    StartInstallation(view);
}
