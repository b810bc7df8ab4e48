#include "uninstall.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "file_system.h"
#include "install_log.h"
#include "install_record.h"
#include "install_settings.h"
#include "installer_state.h"
#include "log_line_check.h"
#include "messages.h"
#include "text_file.h"
#include "user_interface.h"

static const char kLogName[] = "instlog.txt";

// The record's "gamedir", and the Start-menu folders as the install
// completion made them; an empty text where none is known.
static char GameFolder[kPathSize];
static char GameMenuFolder[kPathSize];
static char MakerMenuFolder[kPathSize];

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

static void FindStartMenuFolders() {
  char programs[kPathSize];
  GameMenuFolder[0] = MakerMenuFolder[0] = 0;
  if (!ReadProgramsFolder(programs, kPathSize)) return;
  const char* maker = InstallSettings.maker;
  if (snprintf(GameMenuFolder, kPathSize, "%s\\%s\\%s", programs, maker, InstallSettings.caption) >= kPathSize)
    GameMenuFolder[0] = 0;
  if (snprintf(MakerMenuFolder, kPathSize, "%s\\%s", programs, maker) >= kPathSize) MakerMenuFolder[0] = 0;
}

// Every file and folder line names a path the uninstall may act on.
static int IsLogWithinBounds() {
  RemovalBounds bounds = {GameFolder, GameMenuFolder, MakerMenuFolder};
  for (int i = 0; i < LogLineTable.count; ++i) {
    const char* line = LogLineTable.line[i];
    if (line[0] == kLogCaptionMark || line[0] == kLogRecordMark) continue;
    if (!IsRemovablePath(line[0] == kLogFolderMark ? line + 1 : line, bounds)) return 0;
  }
  return 1;
}

// 1 when the file is gone afterwards, also when it was gone before.
static int DeleteLoggedFile(const char* path) {
  if (Files().TestPath(path) == kPathMissing) return 1;
  Files().SetNormalAttributes(path);
  Files().DeleteFile(path);
  return Files().TestPath(path) == kPathMissing;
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
// attributes as well as its place.
static void RemoveFolderIfEmpty(const char* path) {
  if (Files().RemoveFolder(path)) return;
  if (IsEmptyFolder(path) && Files().SetNormalAttributes(path)) Files().RemoveFolder(path);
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

// The lines that still stand, in their order, replace the log's content.
static void RewriteLog() {
  for (int i = 0; i < LogLineTable.count; ++i) {
    const char* line = LogLineTable.line[i];
    if (line && line[0] == kLogFolderMark && !PathExists(line + 1)) FreeLine(i);
  }
  Files().SetNormalAttributes(InstallLogPath);
  // When the log cannot be opened it stays as it was, naming more than
  // stands, which a later uninstall passes over.
  FileStream* log = Files().Open(InstallLogPath, kOpenWrite);
  if (!log) return;
  for (int i = 0; i < LogLineTable.count; ++i) {
    if (!LogLineTable.line[i]) continue;
    WriteText(log, LogLineTable.line[i]);
    WriteText(log, "\n");
  }
  Files().Close(log);
}

int UninstallGame() {
  if (!FindInstallLog()) {
    RefuseLog();
    return 0;
  }
  if (!ReadInstallLog(InstallLogPath)) return 0;
  FindStartMenuFolders();
  if (!IsLogWithinBounds()) {
    // Edited or planted: nothing of it is acted on.
    FreeLogLineTable();
    RefuseLog();
    return 0;
  }

  int finished = 1;
  for (int i = 0; i < LogLineTable.count; ++i) {
    if (IsMarked(LogLineTable.line[i])) continue;
    if (DeleteLoggedFile(LogLineTable.line[i]))
      FreeLine(i);
    else
      finished = 0;  // locked, in use or refused: it can only go later
  }
  // Forward order: the game's Start-menu folder is logged before the maker's.
  // The copy logs a parent before its subfolders: those parents go with
  // RemoveEmptyFoldersBelow below.
  for (int i = 0; i < LogLineTable.count; ++i) {
    const char* line = LogLineTable.line[i];
    if (line && line[0] == kLogFolderMark) RemoveFolderIfEmpty(line + 1);
  }

  if (finished) {
    Files().SetNormalAttributes(InstallLogPath);
    Files().DeleteFile(InstallLogPath);
  }
  // What the copy created on the way, and parents whose lines came first.
  RemoveEmptyFoldersBelow(GameFolder);
  if (finished)
    RemoveFolderIfEmpty(GameFolder);
  else
    RewriteLog();
  FreeLogLineTable();
  if (!finished) return 0;
  DeleteInstallRecord();
  return 1;
}
