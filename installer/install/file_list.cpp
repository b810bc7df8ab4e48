#include "file_list.h"

#include <stdio.h>
#include <string.h>

#include "code_page.h"
#include "file_system.h"
#include "folder_copy.h"
#include "format_path.h"
#include "installer_state.h"
#include "log_line_check.h"
#include "messages.h"
#include "report_fatal.h"
#include "script_reader.h"

char FileListBuffer[kFileListSize + 1];

static int ReadQuotedAt(const char* text, char* out) {
  return ReadQuoted(text, out, kPathSize, kMsgFileListStringTooLong);
}

static int ReadWordAt(const char* text, char* out) {
  return ReadWord(text, out, kPathSize, kMsgFileListStringTooLong);
}

// The folder itself for an empty subfolder, else folder + subfolder + "\".
static void JoinSubfolder(char* out, const char* folder, const char* subfolder) {
  if (subfolder[0] == 0)
    FormatPath(out, "%s", folder);
  else
    FormatPath(out, "%s%s\\", folder, subfolder);
}

// A destination as the format has it, "data\" or "data/bgm" as well, in the
// one form the installation logs: backslashes, none at the end. A lone
// backslash stays, refused as the drive's root.
static void NormalizeDestination(char* subfolder) {
  int last = -1;
  for (int i = 0; subfolder[i] != 0; i += CharacterLength(subfolder + i)) {
    if (subfolder[i] == '/') subfolder[i] = '\\';
    last = i;
  }
  if (last > 0 && subfolder[last] == '\\' && CharacterLength(subfolder + last) == 1) subfolder[last] = 0;
}

// Returns CopyFolder's result; *at moves behind the statement.
static int RunCopyStatement(const char* text, int* at) {
  char sourceSubfolder[kPathSize], destinationSubfolder[kPathSize];
  *at += ReadQuotedAt(text + *at, sourceSubfolder);
  *at += ExpectArrow(text + *at);
  *at += ReadQuotedAt(text + *at, destinationSubfolder);
  // Refused before anything of the statement is made: the uninstall would
  // refuse a log naming such a folder, or it would lie outside the installation.
  char destination[kPathSize];
  memcpy(destination, destinationSubfolder, sizeof destination);
  NormalizeDestination(destination);
  if (!IsSoundSubfolder(destination)) ReportFatalWith(kMsgDestinationOutside, destinationSubfolder);
  char sourceFolder[kPathSize], destinationFolder[kPathSize];
  JoinSubfolder(sourceFolder, SourceFolder, sourceSubfolder);
  JoinSubfolder(destinationFolder, InstallFolder, destination);
  return CopyFolder(destinationFolder, sourceFolder);
}

static void RunShortcutStatement(const char* text, int* at, int* shortcuts) {
  // Counted before the keyword is read: a sixth s-statement is refused as such.
  if (*shortcuts == kShortcutCount) ReportFatal(kMsgTooManyShortcuts);
  char word[kPathSize];
  *at += ReadWordAt(text + *at, word);
  if (strcmp(word, "shortcut") != 0) ReportFatal(kMsgFileListError);
  ShortcutEntry& entry = ShortcutTable[*shortcuts];
  char name[kPathSize];
  *at += ReadQuotedAt(text + *at, name);
  // Its file goes below the game's Start-menu folder, where the uninstall finds it.
  if (!IsSoundSubfolder(name)) ReportFatal(kMsgFileListError);
  memcpy(entry.name, name, sizeof name);
  *at += ExpectComma(text + *at);
  *at += ReadQuotedAt(text + *at, entry.target);
  ++*shortcuts;
}

static char UpperCase(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// 1 when the probe file was found, 0 when the user broke the installation off.
static int RunChangeStatement(WindowHandle owner, const char* text, int* at) {
  char word[kPathSize];
  *at += ReadWordAt(text + *at, word);
  if (strcmp(word, "change") != 0) ReportFatal(kMsgFileListError);
  char discName[kPathSize], probeFile[kPathSize];
  *at += ReadQuotedAt(text + *at, discName);
  *at += ExpectComma(text + *at);
  *at += ReadQuotedAt(text + *at, probeFile);

  char drive = SourceFolder[0];
  char probePath[kPathSize];
  FormatPath(probePath, "%c:\\%s", drive, probeFile);
  if (strlen(SourceFolder) > 3) SourceFolder[3] = 0;
  // Nothing may hold a file of the disc that is taken out.
  Files().CloseAllStreams();
  char prompt[1000];
  snprintf(prompt, sizeof prompt, kMsgInsertDisc, UpperCase(drive), discName);
  for (;;) {
    if (Ui().MessageBox(owner, prompt, kTitleChangeDisc, kMbOkCancel) == kIdOk) {
      if (PathExists(probePath)) return 1;
    } else if (Ui().MessageBox(owner, kMsgAskBreakOff, kTitleBreakOffConfirm, kMbYesNo) == kIdYes) {
      return 0;
    }
  }
}

FileListCursor FileListRun;

void RunFileListHeader() {
  const char* text = FileListBuffer;
  char optionName[kPathSize], size[kPathSize], program[kPathSize];
  int& at = FileListRun.at;
  at = 0;
  FileListRun.shortcuts = 0;
  at += SkipBlanks(text);
  at += ReadQuotedAt(text + at, optionName);
  at += ExpectComma(text + at);
  at += ReadWordAt(text + at, size);
  at += ExpectComma(text + at);
  at += ReadQuotedAt(text + at, program);
  FormatPath(GameExePath, "%s%s", InstallFolder, program);
}

int RunFileListStatement(WindowHandle owner) {
  const char* text = FileListBuffer;
  int& at = FileListRun.at;
  at += SkipBlanks(text + at);
  switch (text[at]) {
    case '"':
      return RunCopyStatement(text, &at) ? 1 : 0;
    case 's':
      RunShortcutStatement(text, &at, &FileListRun.shortcuts);
      return 1;
    case 'c':
      if (!RunChangeStatement(owner, text, &at)) return 0;
      return RunCopyStatement(text, &at) ? 1 : 0;
    default:
      return -1;
  }
}

int RunFileList(WindowHandle owner) {
  RunFileListHeader();
  for (;;) {
    int result = RunFileListStatement(owner);
    if (result <= 0) return result < 0;
  }
}
