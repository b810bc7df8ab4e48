#include "uninstall.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "file_system.h"
#include "install_log.h"
#include "install_record.h"
#include "install_settings.h"
#include "installer_state.h"
#include "link_free_path.h"
#include "log_line_check.h"
#include "messages.h"
#include "text_file.h"
#include "user_interface.h"

static const char kLogName[] = "instlog.txt";

// The record's "gamedir"; an empty text where none is known.
static char GameFolder[kPathSize];

// What a line of the log is to the uninstall, learnt from the log itself.
enum LineKind {
  kLineNote,          // a caption or record line: nothing to delete
  kLineTheLog,        // a file line naming the log: it goes last, as the log
  kLineGameFile,      // a file in the installation folder
  kLineGameFolder,    // a folder in the installation folder
  kLineOuterFolder,   // the installation folder or one the installer made above it
  kLineMenuGame,      // "<Programs>\<maker>\<caption>"
  kLineMenuMaker,     // "<Programs>\<maker>"
  kLineShortcut,      // a shortcut file in a game menu folder
};

// The game menu folders of the log: one for each Programs folder that
// installed into it (a second user, a Start menu moved since). Lines of a
// folder beyond these are refused with the log.
enum { kMenuFolderLimit = 64 };
static const char* MenuFolders[kMenuFolderLimit];
static int MenuFolderCount;

static unsigned char* LineKinds;

static int IsMarked(const char* line) {
  return line[0] == kLogFolderMark || line[0] == kLogCaptionMark || line[0] == kLogRecordMark;
}

static void RefuseLog() { Ui().MessageBox(0, kMsgLogCannotRead, kTitleLogReadFailed, kMbOk); }

// Sets InstallLogPath from "gamedir". A value that is missing, relative, not
// a folder or too long for the log's name would make the path name a log
// somewhere else, such as "instlog.txt" in the current folder: 0.
static int FindInstallLog() {
  int found = ReadRecordValue(GameFolder, RecordKeyPath, "gamedir", kPathSize) && IsAbsoluteLocalFolder(GameFolder) &&
              strlen(GameFolder) + strlen(kLogName) < kPathSize;
  if (!found) GameFolder[0] = 0;
  snprintf(InstallLogPath, kPathSize, "%s%s", GameFolder, found ? kLogName : "");
  return found;
}

static int IsSamePath(const char* a, const char* b) { return IsPathInside(a, b) && IsPathInside(b, a); }

// The Start-menu folders are the pairs of folder lines that the install
// completion writes together, the game's first, made of this disc's maker
// and caption under whatever Programs folder was the user's then.
static void FindMenuFolders() {
  MenuFolderCount = 0;
  for (int i = 0; i + 1 < LogLineTable.count; ++i) {
    const char* line = LogLineTable.line[i];
    const char* next = LogLineTable.line[i + 1];
    if (line[0] != kLogFolderMark || next[0] != kLogFolderMark ||
        !IsStartMenuPair(line + 1, next + 1, InstallSettings.maker, InstallSettings.caption))
      continue;
    LineKinds[i] = kLineMenuGame;
    LineKinds[i + 1] = kLineMenuMaker;
    int known = 0;
    for (int m = 0; m < MenuFolderCount && !known; ++m) known = strcmp(MenuFolders[m], line + 1) == 0;
    if (!known && MenuFolderCount < kMenuFolderLimit) MenuFolders[MenuFolderCount++] = line + 1;
  }
}

static int IsShortcutLine(const char* line) {
  for (int m = 0; m < MenuFolderCount; ++m)
    if (IsShortcutIn(line, MenuFolders[m])) return 1;
  return 0;
}

// Gives every line its kind; 0 when a line names something that is not the
// installation's: the log was edited or planted, and nothing of it is acted on.
static int ClassifyLines() {
  for (int i = 0; i < LogLineTable.count; ++i) LineKinds[i] = kLineNote;
  FindMenuFolders();
  for (int i = 0; i < LogLineTable.count; ++i) {
    const char* line = LogLineTable.line[i];
    if (line[0] == kLogCaptionMark || line[0] == kLogRecordMark) continue;
    int folder = line[0] == kLogFolderMark;
    const char* path = folder ? line + 1 : line;
    if (IsAbsoluteLocalPath(path) && IsPathInside(path, GameFolder)) {
      if (folder)
        LineKinds[i] = IsSamePath(path, GameFolder) ? kLineOuterFolder : kLineGameFolder;
      else
        LineKinds[i] = IsSamePath(path, InstallLogPath) ? kLineTheLog : kLineGameFile;
    } else if (folder && IsAbsoluteLocalFolder(path) && IsPathInside(GameFolder, path)) {
      LineKinds[i] = kLineOuterFolder;  // a folder the installer made above the installation folder
    } else if (!folder && IsShortcutLine(line)) {
      LineKinds[i] = kLineShortcut;
    } else if (LineKinds[i] != kLineMenuGame && LineKinds[i] != kLineMenuMaker) {
      return 0;
    }
  }
  return 1;
}

// Where the parts that must be no link start: below the installation folder,
// or below the Programs folder for the Start menu.
static int ProgramsLength(const char* gameMenu) {
  return (int)(strlen(gameMenu) - strlen(InstallSettings.caption) - 1 - strlen(InstallSettings.maker) - 1);
}

static int RootLength(const char* path, int kind) {
  if (kind == kLineGameFile || kind == kLineGameFolder) return (int)strlen(GameFolder) - 1;
  if (kind == kLineShortcut) {
    for (int m = 0; m < MenuFolderCount; ++m)
      if (IsShortcutIn(path, MenuFolders[m])) return ProgramsLength(MenuFolders[m]);
    return -1;
  }
  if (kind == kLineMenuGame) return ProgramsLength(path);
  if (kind == kLineMenuMaker) return (int)(strlen(path) - strlen(InstallSettings.maker) - 1);
  return (int)strlen(path);  // an outer folder: only itself
}

// Gone: missing, or not to be asked about, since its name is one Windows
// refuses (Wine makes a folder "A:B" that Windows would not, so a colon
// alone does not mean nothing stands there).
static int IsGone(const char* path) {
  PathState state = Files().TestPath(path);
  return state == kPathMissing || (state == kPathInaccessible && NamesNothing(path));
}

// 1 when the file is gone afterwards, also when it was gone before or
// cannot be named at all. A file reached through a link is not touched.
static int DeleteLoggedFile(const char* path, int kind) {
  int root = RootLength(path, kind);
  if (root < 0 || !IsReachedWithoutLink(path, root)) return 0;
  if (IsGone(path)) return 1;
  Files().SetNormalAttributes(path);
  Files().DeleteFile(path);
  return IsGone(path);
}

static int IsEmptyFolder(const char* path) {
  char pattern[kPathSize];
  const char* separator = IsAbsoluteLocalFolder(path) ? "" : "\\";
  if (snprintf(pattern, sizeof pattern, "%s%s*.*", path, separator) >= (int)sizeof pattern) return 0;
  FoundEntry entry;
  FolderSearch* search = Files().FindFirst(pattern, &entry);
  if (!search) return 0;
  int empty = 1;
  do empty = IsDotEntry(entry.name);
  while (empty && Files().FindNext(search, &entry));
  Files().FindClose(search);
  return empty;
}

// A read-only folder is removed too; a folder with anything in it keeps its
// attributes as well as its place. A folder that is now a link is someone
// else's: neither it nor what it names is touched.
static void RemoveFolderIfEmpty(const char* path) {
  if (Files().IsReparsePoint(path)) return;
  if (Files().RemoveFolder(path)) return;
  if (IsEmptyFolder(path) && Files().SetNormalAttributes(path)) Files().RemoveFolder(path);
}

// A logged folder, only when empty and reached without a link.
static void RemoveLoggedFolder(const char* path, int kind) {
  int root = RootLength(path, kind);
  if (root >= 0 && IsReachedWithoutLink(path, root)) RemoveFolderIfEmpty(path);
}

// The folders between a Start-menu folder and its maker's folder (or the
// Programs folder) that a backslash in the caption or maker made, deepest
// first; part names Windows cannot make as given (empty, only dots) are
// never removed, since they name another folder.
static void RemoveMenuFolder(const char* path, int kind) {
  const char* name = kind == kLineMenuGame ? InstallSettings.caption : InstallSettings.maker;
  int nameLength = (int)strlen(name);
  int start = (int)strlen(path) - nameLength;
  char folder[kPathSize];
  snprintf(folder, sizeof folder, "%s", path);
  for (int end = (int)strlen(folder); end > start; end = ParentLength(folder)) {
    folder[end] = 0;
    int part = ParentLength(folder) + 1;
    if (part < start || !IsPlainPart(folder + part, end - part)) return;
    RemoveLoggedFolder(folder, kind);
  }
}

// Every empty folder below folder (ending in a backslash), deepest first. A
// link is not followed: what it names is not the installation's.
static void RemoveEmptyFoldersBelow(const char* folder) {
  char pattern[kPathSize];
  if (snprintf(pattern, sizeof pattern, "%s*.*", folder) >= (int)sizeof pattern) return;
  FoundEntry entry;
  FolderSearch* search = Files().FindFirst(pattern, &entry);
  if (!search) return;
  do {
    if (!entry.isFolder || entry.isLink || IsDotEntry(entry.name)) continue;
    char subfolder[kPathSize];
    if (snprintf(subfolder, sizeof subfolder, "%s%s\\", folder, entry.name) >= (int)sizeof subfolder) continue;
    RemoveEmptyFoldersBelow(subfolder);
    RemoveFolderIfEmpty(subfolder);
  } while (Files().FindNext(search, &entry));
  Files().FindClose(search);
}

static void FreeLine(int i) {
  free(LogLineTable.line[i]);
  LogLineTable.line[i] = 0;
}

// The lines that still stand, in their order, replace the log's content; 0
// when they cannot, and the log stays as it was, naming more than stands.
static int RewriteLog() {
  for (int i = 0; i < LogLineTable.count; ++i) {
    const char* line = LogLineTable.line[i];
    if (!line) continue;
    if (LineKinds[i] == kLineTheLog || (line[0] == kLogFolderMark && !PathExists(line + 1))) FreeLine(i);
  }
  return ReplaceInstallLog(InstallLogPath, LogLineTable.line, LogLineTable.count);
}

static void EndUninstall() {
  FreeLogLineTable();
  free(LineKinds);
  LineKinds = 0;
  MenuFolderCount = 0;
}

char UninstallStandingFile[kLogLineSize];

// The first file that stands is the one the user is told of.
static void NoteStandingFile(const char* path) {
  if (UninstallStandingFile[0] == 0) snprintf(UninstallStandingFile, sizeof UninstallStandingFile, "%s", path);
}

int UninstallGame() {
  UninstallStandingFile[0] = 0;
  if (!FindInstallLog()) {
    RefuseLog();
    return 0;
  }
  if (!ReadInstallLog(InstallLogPath)) return 0;
  ForgetCleanFolder();
  free(LineKinds);     // the table of an uninstall broken off midway
  LineKinds = (unsigned char*)malloc(LogLineTable.count + 1);
  if (!LineKinds || !ClassifyLines()) {
    // Edited or planted (or no memory to judge it): nothing of it is acted on.
    EndUninstall();
    RefuseLog();
    return 0;
  }

  int finished = 1;
  for (int i = 0; i < LogLineTable.count; ++i) {
    int kind = LineKinds[i];
    if (IsMarked(LogLineTable.line[i]) || kind == kLineTheLog) continue;
    if (DeleteLoggedFile(LogLineTable.line[i], kind)) {
      FreeLine(i);
    } else {
      NoteStandingFile(LogLineTable.line[i]);
      finished = 0;  // locked, in use, refused or behind a link: it can only go later
    }
  }
  // Forward order: the game's Start-menu folder is logged before the maker's.
  // The copy logs a parent before its subfolders: those parents go with
  // RemoveEmptyFoldersBelow below.
  for (int i = 0; i < LogLineTable.count; ++i) {
    const char* line = LogLineTable.line[i];
    int kind = LineKinds[i];
    if (kind == kLineGameFolder) RemoveLoggedFolder(line + 1, kind);
    if (kind == kLineMenuGame || kind == kLineMenuMaker) RemoveMenuFolder(line + 1, kind);
  }

  // A log cut in the middle of a line may have lost lines after it: what it
  // names is gone now, but the log and the record stay for what it may not name.
  int cut = LogLineTable.cut;
  if (finished && !cut) {
    Files().SetNormalAttributes(InstallLogPath);
    Files().DeleteFile(InstallLogPath);
    DeleteLogLeftovers(InstallLogPath);
  }
  // What the copy created on the way, and parents whose lines came first.
  RemoveEmptyFoldersBelow(GameFolder);
  int rewritten = 1;
  if (finished && !cut) {
    RemoveFolderIfEmpty(GameFolder);
    // The installation folder's own line and those above it, in log order (deepest first).
    for (int i = 0; i < LogLineTable.count; ++i)
      if (LineKinds[i] == kLineOuterFolder && !IsSamePath(LogLineTable.line[i] + 1, GameFolder))
        RemoveFolderIfEmpty(LogLineTable.line[i] + 1);
  } else if (!cut) {
    rewritten = RewriteLog();
  }
  EndUninstall();
  if (cut) Ui().MessageBox(0, kMsgLogIncomplete, kTitleUninstallFailed, kMbOk);
  if (!rewritten) Ui().MessageBox(0, kMsgLogCannotRewrite, kTitleUninstallFailed, kMbOk);
  if (!finished || cut) return 0;
  DeleteInstallRecord();
  return 1;
}
