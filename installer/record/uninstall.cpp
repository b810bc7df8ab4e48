#include "uninstall.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "code_page.h"
#include "file_system.h"
#include "install_log.h"
#include "install_record.h"
#include "install_settings.h"
#include "installer_state.h"
#include "link_free_path.h"
#include "log_line_check.h"
#include "menu_log_line.h"
#include "messages.h"
#include "programs_entry.h"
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
  kLineMenu,          // ";<Programs>|<maker>|<caption>"
  kLineMenuShortcut,  // "*<Programs>|<maker>|<caption>|<name>"
  kLineUninstaller,   // "!<path>": a file of the uninstaller, in the installation folder
  kLineKept,          // "&<path>|<name>": the player's file, put back where it stands
};

// The game menu folders of the log: one for each Programs folder that
// installed into it (a second user, a Start menu moved since). Lines of a
// folder beyond these are refused with the log.
enum { kMenuFolderLimit = 64 };
static const char* MenuFolders[kMenuFolderLimit];
static int MenuFolderCount;

static unsigned char* LineKinds;

// Whether the record and the programs-list entry are this installation's,
// to be deleted with it.
static int OwnsRecord;

static void RefuseLog() { Ui().MessageBox(0, kMsgLogCannotRead, kTitleLogReadFailed, kMbOk); }

// Sets InstallLogPath from "gamedir". A value that is missing, relative, not
// a folder or too long for the log's name would make the path name a log
// somewhere else, such as "instlog.txt" in the current folder: 0.
static int FindInstallLogIn(const char* folder) {
  GameFolder[0] = 0;
  InstallLogPath[0] = 0;
  if (!IsAbsoluteLocalFolder(folder) || strlen(folder) + strlen(kLogName) >= kPathSize) return 0;
  strcpy(GameFolder, folder);
  strcpy(InstallLogPath, folder);
  strcat(InstallLogPath, kLogName);
  return 1;
}

static int FindInstallLog() {
  char folder[kPathSize];
  if (!ReadRecordValue(folder, RecordKeyPath, "gamedir", kPathSize)) folder[0] = 0;
  return FindInstallLogIn(folder);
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

// A Start-menu line says its own Programs folder; its maker and caption must
// be this game's, so that a log planted in the folder reaches no other
// game's menu.
static int IsThisGamesMenu(const MenuLineParts& parts) {
  return strcmp(parts.maker, InstallSettings.maker) == 0 && strcmp(parts.caption, InstallSettings.caption) == 0;
}

// Gives every line its kind; 0 when a line names something that is not the
// installation's: the log was edited or planted, and nothing of it is acted on.
static int ClassifyLines() {
  for (int i = 0; i < LogLineTable.count; ++i) LineKinds[i] = kLineNote;
  FindMenuFolders();
  for (int i = 0; i < LogLineTable.count; ++i) {
    const char* line = LogLineTable.line[i];
    if (line[0] == kLogCaptionMark || line[0] == kLogRecordMark || line[0] == kLogRunBeginMark ||
        line[0] == kLogRunEndMark)
      continue;
    if (line[0] == kLogMenuMark || line[0] == kLogShortcutMark) {
      MenuLineParts parts;
      if (!ParseMenuLine(line + 1, line[0] == kLogShortcutMark, &parts) || !IsThisGamesMenu(parts)) return 0;
      LineKinds[i] = line[0] == kLogMenuMark ? kLineMenu : kLineMenuShortcut;
      continue;
    }
    if (line[0] == kLogAboveMark) {
      // The installation folder, or one above it that Start made.
      if (!IsAbsoluteLocalFolder(line + 1) || !IsPathInside(GameFolder, line + 1)) return 0;
      LineKinds[i] = kLineOuterFolder;
      continue;
    }
    if (line[0] == kLogUninstallerMark) {
      if (!IsAbsoluteLocalPath(line + 1) || !IsPathInside(line + 1, GameFolder) || IsSamePath(line + 1, GameFolder) ||
          IsSamePath(line + 1, InstallLogPath))
        return 0;
      LineKinds[i] = kLineUninstaller;
      continue;
    }
    if (line[0] == kLogKeptMark) {
      char path[kPathSize], kept[kPathSize];
      if (!ParseKeptLine(line + 1, path, kept) || !IsPathInside(path, GameFolder) || IsSamePath(path, GameFolder) ||
          IsSamePath(path, InstallLogPath) || IsSamePath(kept, InstallLogPath))
        return 0;
      LineKinds[i] = kLineKept;
      continue;
    }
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
  if (kind == kLineGameFile || kind == kLineGameFolder || kind == kLineUninstaller || kind == kLineKept)
    return (int)strlen(GameFolder) - 1;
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

namespace {

// Owns a folder enumeration; an end that unwinds (a process killed, in the
// tests) closes it.
class FolderListing {
 public:
  FolderListing(const char* pattern, FoundEntry* first) : search_(Files().FindFirst(pattern, first)) {}
  ~FolderListing() {
    if (search_) Files().FindClose(search_);
  }
  int found() const { return search_ != 0; }
  int Next(FoundEntry* entry) { return Files().FindNext(search_, entry); }

 private:
  FolderSearch* search_;
};

}  // namespace

static int IsEmptyFolder(const char* path) {
  char pattern[kPathSize];
  const char* separator = IsAbsoluteLocalFolder(path) ? "" : "\\";
  if (snprintf(pattern, sizeof pattern, "%s%s*.*", path, separator) >= (int)sizeof pattern) return 0;
  FoundEntry entry;
  FolderListing listing(pattern, &entry);
  if (!listing.found()) return 0;
  int empty = 1;
  do empty = IsDotEntry(entry.name);
  while (empty && listing.Next(&entry));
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

// The folders of path from its deepest part up to the part that begins at
// start, each when empty and reached without a link from root: those a
// backslash in a caption or maker made as well. Part names Windows cannot
// make as given (empty, only dots) are never removed, since they name another
// folder.
static void RemoveFoldersUpTo(const char* path, int start, int root) {
  char folder[kPathSize];
  snprintf(folder, sizeof folder, "%s", path);
  for (int end = (int)strlen(folder); end > start; end = ParentLength(folder)) {
    folder[end] = 0;
    int part = ParentLength(folder) + 1;
    if (part < start || !IsPlainPart(folder + part, end - part)) return;
    if (root >= 0 && IsReachedWithoutLink(folder, root)) RemoveFolderIfEmpty(folder);
  }
}

// An old log's Start-menu folder line: the caption's or the maker's parts.
static void RemoveMenuFolder(const char* path, int kind) {
  const char* name = kind == kLineMenuGame ? InstallSettings.caption : InstallSettings.maker;
  RemoveFoldersUpTo(path, (int)(strlen(path) - strlen(name)), RootLength(path, kind));
}

// Every empty folder below folder (ending in a backslash), deepest first. A
// link is not followed: what it names is not the installation's.
static void RemoveEmptyFoldersBelow(const char* folder) {
  char pattern[kPathSize];
  if (snprintf(pattern, sizeof pattern, "%s*.*", folder) >= (int)sizeof pattern) return;
  FoundEntry entry;
  FolderListing listing(pattern, &entry);
  if (!listing.found()) return;
  do {
    if (!entry.isFolder || entry.isLink || IsDotEntry(entry.name)) continue;
    char subfolder[kPathSize];
    if (snprintf(subfolder, sizeof subfolder, "%s%s\\", folder, entry.name) >= (int)sizeof subfolder) continue;
    RemoveEmptyFoldersBelow(subfolder);
    RemoveFolderIfEmpty(subfolder);
  } while (listing.Next(&entry));
}

static void FreeLine(int i) {
  free(LogLineTable.line[i]);
  LogLineTable.line[i] = 0;
}

static void ReplaceLine(int i, const char* text) {
  size_t size = strlen(text) + 1;
  char* copy = (char*)malloc(size);
  if (!copy) return;  // the old form stays: it names no more than stands
  memcpy(copy, text, size);
  free(LogLineTable.line[i]);
  LogLineTable.line[i] = copy;
}

// An old log's Programs folder of a game menu folder line.
static void ProgramsOf(const char* gameMenu, char* programs) {
  int length = ProgramsLength(gameMenu);
  memcpy(programs, gameMenu, length);
  programs[length] = 0;
}

// Each old shortcut line in its typed form; with replace 0 only whether
// every one has such a form, so that a rewrite types all of them or none.
static int TypeOldShortcutLines(int replace) {
  char line[kLogLineSize + kPathSize];
  for (int i = 0; i < LogLineTable.count; ++i) {
    const char* old = LogLineTable.line[i];
    if (!old || LineKinds[i] != kLineShortcut) continue;
    for (int m = 0; m < MenuFolderCount; ++m) {
      if (!IsShortcutIn(old, MenuFolders[m])) continue;
      char programs[kPathSize];
      ProgramsOf(MenuFolders[m], programs);
      if (!FormatShortcutLine(line, programs, InstallSettings.maker, InstallSettings.caption,
                              old + strlen(MenuFolders[m]) + 1))
        return 0;
      if (replace) ReplaceLine(i, line);
      break;
    }
  }
  return 1;
}

// The lines an old log pairs and infers, in the forms that say what they
// are: a rewrite keeps what stands so that no kept line needs another.
// 0 when a shortcut that stands has no typed line that fits: the old lines
// then all stay as they were.
static int TypeOldLines() {
  char line[kLogLineSize + kPathSize];
  if (!TypeOldShortcutLines(0)) return 0;
  // The shortcuts first: MenuFolders point into the menu lines.
  TypeOldShortcutLines(1);
  MenuFolderCount = 0;
  for (int i = 0; i < LogLineTable.count; ++i) {
    const char* old = LogLineTable.line[i];
    if (!old) continue;
    int kind = LineKinds[i];
    if (kind == kLineMenuGame) {
      char programs[kPathSize];
      ProgramsOf(old + 1, programs);
      if (PathExists(old + 1) && FormatMenuLine(line, programs, InstallSettings.maker, InstallSettings.caption))
        ReplaceLine(i, line);
      else
        FreeLine(i);
    } else if (kind == kLineMenuMaker) {
      FreeLine(i);  // the game's menu line names it now; another game's folder is no part of this one
    } else if (kind == kLineOuterFolder && old[0] == kLogFolderMark) {
      snprintf(line, sizeof line, "%c%s", kLogAboveMark, old + 1);
      ReplaceLine(i, line);
    }
  }
  return 1;
}

// Whether what a line names still stands, so that its line stays.
static int LineStands(int i) {
  const char* line = LogLineTable.line[i];
  switch (LineKinds[i]) {
    case kLineTheLog:
      return 0;
    case kLineGameFolder:
    case kLineOuterFolder:
      return PathExists(line + 1);
    case kLineMenu: {
      MenuLineParts parts;
      return ParseMenuLine(line + 1, 0, &parts) && PathExists(parts.gameMenu);
    }
    case kLineKept: {
      char path[kPathSize], kept[kPathSize];
      return ParseKeptLine(line + 1, path, kept) && !IsGone(kept);
    }
    case kLineUninstaller:
      return !IsGone(line + 1);  // a temporary name that took its own
    default:
      return 1;  // a note, or a file that could not be deleted (the deleted ones are freed)
  }
}

// The lines that still stand, in their order, replace the log's content; 0
// when they cannot, and the log stays as it was, naming more than stands.
static int RewriteLog() {
  for (int i = 0; i < LogLineTable.count; ++i)
    if (LogLineTable.line[i] && !LineStands(i)) FreeLine(i);
  // A log of an earlier installer: the kept lines then say what they are
  // (or, when a shortcut's typed line would not fit, all stay as they were).
  TypeOldLines();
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

// The path a file line deletes, and the root of its link check; 0 when the
// line names no file.
static int FileOfLine(int i, char* path, int* root) {
  const char* line = LogLineTable.line[i];
  int kind = LineKinds[i];
  if (kind == kLineGameFile || kind == kLineShortcut) {
    snprintf(path, kPathSize, "%s", line);
    *root = RootLength(path, kind);
    return 1;
  }
  if (kind == kLineUninstaller) {
    snprintf(path, kPathSize, "%s", line + 1);
    *root = RootLength(path, kind);
    return 1;
  }
  if (kind == kLineMenuShortcut) {
    MenuLineParts parts;
    if (!ParseMenuLine(line + 1, 1, &parts)) return 0;
    snprintf(path, kPathSize, "%s", parts.path);
    *root = (int)strlen(parts.programs);
    return 1;
  }
  return 0;
}

// 1 when the file is gone afterwards, also when it was gone before or
// cannot be named at all. A file reached through a link is not touched.
static int DeleteFileOfLine(int i) {
  char path[kPathSize];
  int root;
  if (!FileOfLine(i, path, &root)) return 0;
  if (root < 0 || !IsReachedWithoutLink(path, root)) return 0;
  if (IsGone(path)) return 1;
  Files().SetNormalAttributes(path);
  Files().DeleteFile(path);
  return IsGone(path);
}

// The player's file, kept aside by an installation run, takes its place
// again once the game's file there is gone; 1 when it is back or was gone.
static int PutBackKeptFile(int i) {
  char path[kPathSize], kept[kPathSize];
  if (!ParseKeptLine(LogLineTable.line[i] + 1, path, kept)) return 0;
  int root = RootLength(path, kLineKept);
  if (!IsReachedWithoutLink(kept, root)) return 0;
  if (IsGone(kept)) return 1;
  if (!IsGone(path)) return 0;
  return Files().RenameFile(kept, path);
}

// The player's files kept aside by a run that did not complete (or whose
// kept copies a process ended before they went): once the game's files are
// gone, each takes its place again. The log first names only them, so that
// a process ended on the way never takes a player's file put back for the
// game's. 1 when none is left aside.
static char** KeptLines;  // process-wide: one of an uninstall broken off midway goes at the next

static int PutBackKeptFiles() {
  free(KeptLines);
  KeptLines = (char**)malloc(sizeof(char*) * (LogLineTable.count + 1));
  if (!KeptLines) return 0;
  int count = 0;
  for (int i = 0; i < LogLineTable.count; ++i)
    if (LineKinds[i] == kLineKept && LineStands(i)) KeptLines[count++] = LogLineTable.line[i];
  int done = count == 0 || ReplaceInstallLog(InstallLogPath, KeptLines, count);
  free(KeptLines);
  KeptLines = 0;
  for (int i = LogLineTable.count - 1; done && i >= 0; --i)
    if (LineKinds[i] == kLineKept && !PutBackKeptFile(i)) done = 0;
  return done;
}

// The record and what goes with it; a mark of a run broken off in this
// folder (the user said no to taking it back) is of no use once it is gone.
static void DeleteRecordOfTheGame() {
  char mark[kPathSize];
  if (ReadRecordValue(mark, RecordKeyPath, "instrun", kPathSize) && IsSamePath(mark, GameFolder))
    DeleteRecordValue(RecordKeyPath, "instrun");
  DeleteInstallRecord();
}

static int UninstallLoggedGame() {
  UninstallStandingFile[0] = 0;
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
    if (kind != kLineGameFile && kind != kLineShortcut && kind != kLineMenuShortcut) continue;
    if (DeleteFileOfLine(i)) {
      FreeLine(i);
    } else {
      char path[kPathSize];
      int root;
      if (FileOfLine(i, path, &root)) NoteStandingFile(path);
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
    MenuLineParts parts;
    if (kind == kLineMenu && ParseMenuLine(line + 1, 0, &parts)) {
      int programs = (int)strlen(parts.programs);
      RemoveFoldersUpTo(parts.gameMenu, programs + 1, programs);
    }
  }

  // A log cut in the middle of a line may have lost lines after it: what it
  // names is gone now, but the log and the record stay for what it may not name.
  int cut = LogLineTable.cut;
  if (finished && !cut) {
    // The entry goes before the uninstaller it starts, the record only at
    // the end: a process ended from here on leaves either an entry whose
    // uninstaller stands or none, and a record for the disc's Uninstall.
    if (OwnsRecord) DeleteProgramsEntry(GameFolder);
    for (int i = 0; i < LogLineTable.count; ++i)
      if (LineKinds[i] == kLineUninstaller) {
        if (DeleteFileOfLine(i)) {
          FreeLine(i);
        } else {
          NoteStandingFile(LogLineTable.line[i] + 1);
          finished = 0;
        }
      }
  }
  if (finished && !cut && !PutBackKeptFiles()) finished = 0;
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
  if (OwnsRecord) DeleteRecordOfTheGame();
  return 1;
}

int UninstallGame() {
  if (!FindInstallLog()) {
    RefuseLog();
    return 0;
  }
  OwnsRecord = 1;
  return UninstallLoggedGame();
}

int UninstallGameAt(const char* gameFolder, int ownsRecord) {
  if (!FindInstallLogIn(gameFolder)) {
    RefuseLog();
    return 0;
  }
  OwnsRecord = ownsRecord;
  return UninstallLoggedGame();
}

// Folded comparison of two paths, double-byte characters whole.
static int IsSameText(const char* a, const char* b) {
  for (;;) {
    int n = CharacterLength(a);
    char x = *a, y = *b;
    if (n == 1) {
      if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
    }
    if (x != y) return 0;
    if (x == 0) return 1;
    if (n == 2 && a[1] != b[1]) return 0;
    a += n;
    b += n;
  }
}

int LogNamesOnlyOtherStartMenus(const char* logPath, const char* programs) {
  if (!ReadInstallLogQuietly(logPath)) return 0;
  int others = 0, mine = 0;
  for (int i = 0; i < LogLineTable.count; ++i) {
    const char* line = LogLineTable.line[i];
    char used[kPathSize];
    used[0] = 0;
    MenuLineParts parts;
    if ((line[0] == kLogMenuMark || line[0] == kLogShortcutMark) &&
        ParseMenuLine(line + 1, line[0] == kLogShortcutMark, &parts))
      memcpy(used, parts.programs, kPathSize);
    else if (line[0] == kLogFolderMark && i + 1 < LogLineTable.count && LogLineTable.line[i + 1][0] == kLogFolderMark &&
             IsStartMenuPair(line + 1, LogLineTable.line[i + 1] + 1, InstallSettings.maker, InstallSettings.caption))
      ProgramsOf(line + 1, used);
    if (!used[0]) continue;
    if (IsSameText(used, programs))
      mine = 1;
    else
      others = 1;
  }
  FreeLogLineTable();
  return others && !mine;
}

int DeleteUninstallerAt(const char* gameFolder) {
  if (!FindInstallLogIn(gameFolder) || !ReadInstallLogQuietly(InstallLogPath)) return 0;
  ForgetCleanFolder();
  free(LineKinds);
  LineKinds = (unsigned char*)malloc(LogLineTable.count + 1);
  if (!LineKinds || !ClassifyLines()) {
    EndUninstall();
    return 0;
  }
  int gone = 1;
  for (int i = 0; i < LogLineTable.count; ++i)
    if (LineKinds[i] == kLineUninstaller && !DeleteFileOfLine(i)) gone = 0;
  for (int i = 0; i < LogLineTable.count; ++i)
    if (LineKinds[i] == kLineGameFolder) RemoveLoggedFolder(LogLineTable.line[i] + 1, kLineGameFolder);
  EndUninstall();
  return gone;
}
