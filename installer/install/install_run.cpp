#include "install_run.h"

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
#include "report_fatal.h"
#include "user_interface.h"

// The record value that says a run is under way, and in which folder: written
// before the run makes anything, deleted once its record is written or it is
// taken back.
static const char kRunMark[] = "instrun";
// The outermost folder the run's Start made, while the run is under way.
static const char kRunFoldersMark[] = "instmade";

namespace {

struct InstallRun {
  int active;
  char** folders;  // heap copies, in the order made
  int folderCount, folderCapacity;
  int foldersLogged;
  char** earlier;  // the files the log named before the run, sorted
  int earlierCount;
};

InstallRun Run;

// A take-back's copies of the files the earlier lines name.
char** Earlier;
int EarlierCount;

// The folders of a path of 259 bytes, each at least two bytes with its separator.
enum { kAboveLimit = kPathSize / 2 };
char AboveFolders[kAboveLimit][kPathSize];

void FreeCopies(char** copies, int count);

void FreeEarlier() {
  FreeCopies(Run.earlier, Run.earlierCount);
  Run.earlier = 0;
  Run.earlierCount = 0;
}

void FreeRun() {
  for (int i = 0; i < Run.folderCount; ++i) free(Run.folders[i]);
  free(Run.folders);
  FreeEarlier();
  memset(&Run, 0, sizeof Run);
}

char FoldedByte(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

int CompareLines(const void* a, const void* b) {
  return ComparePathsFolded(*(const char* const*)a, *(const char* const*)b);
}

// The file a line names for a rollback (the copy's files, the uninstaller's,
// a shortcut), in path; 0 for any other line.
int FileOfLine(const char* line, char* path) {
  if (IsLogFileLine(line)) {
    snprintf(path, kPathSize, "%s", line);
    return 1;
  }
  if (line[0] == kLogUninstallerMark) {
    snprintf(path, kPathSize, "%s", line + 1);
    return 1;
  }
  MenuLineParts parts;
  if (line[0] == kLogShortcutMark && ParseMenuLine(line + 1, 1, &parts)) {
    memcpy(path, parts.path, kPathSize);
    return 1;
  }
  return 0;
}

// Where a rollback may delete: what the run's own lines can name, the
// installation folder and the game's Start-menu folder. A start takes back a
// log it did not write itself this time: an edited or planted line reaches
// nothing else.
int IsMenuOfThisGame(const MenuLineParts& parts) {
  return strcmp(parts.maker, InstallSettings.maker) == 0 && strcmp(parts.caption, InstallSettings.caption) == 0;
}

int MayTakeBackFile(const char* line, const char* path) {
  MenuLineParts parts;
  if (line[0] == kLogShortcutMark) return ParseMenuLine(line + 1, 1, &parts) && IsMenuOfThisGame(parts);
  return IsAbsoluteLocalPath(path) && IsPathInside(path, InstallFolder) && ComparePathsFolded(path, InstallLogPath) != 0;
}

// Where the parts that must be no link start for the file a line names:
// below the installation folder; for a shortcut, below its Programs folder.
int LinkCheckRoot(const char* line) {
  MenuLineParts parts;
  if (line[0] == kLogShortcutMark && ParseMenuLine(line + 1, 1, &parts)) return (int)strlen(parts.programs);
  return (int)strlen(InstallFolder) - 1;
}

void DeleteRunFile(const char* path, int root) {
  if (Files().TestPath(path) == kPathMissing || !IsReachedWithoutLink(path, root)) return;
  Files().SetNormalAttributes(path);
  Files().DeleteFile(path);
}

// Sorted heap copies of the paths of the files that lines [0, count) of the
// table name; 0 when memory cannot be had.
char** CopyFilesOfLines(int count, int* copied) {
  char** files = (char**)malloc(sizeof(char*) * (count + 1));
  *copied = 0;
  for (int i = 0; files && i < count; ++i) {
    char path[kPathSize];
    if (!FileOfLine(LogLineTable.line[i], path)) continue;
    char* copy = (char*)malloc(strlen(path) + 1);
    if (!copy) continue;
    strcpy(copy, path);
    files[(*copied)++] = copy;
  }
  if (files) qsort(files, *copied, sizeof *files, CompareLines);
  return files;
}

void FreeCopies(char** copies, int count) {
  for (int i = 0; i < count; ++i) free(copies[i]);
  free(copies);
}

int KeptFileStands(const char* line, char* path, char* kept) {
  return line[0] == kLogKeptMark && ParseKeptLine(line + 1, path, kept) && Files().TestPath(kept) != kPathMissing;
}

// 1 when path is the place of a player's file that a kept line of the run
// names and that is not aside (any more, or yet): the file there is the player's.
int IsPlayersFileInPlace(const char* path, int begin) {
  for (int i = begin; i < LogLineTable.count; ++i) {
    const char* line = LogLineTable.line[i];
    char original[kPathSize], kept[kPathSize];
    if (line[0] == kLogKeptMark && ParseKeptLine(line + 1, original, kept) && ComparePathsFolded(original, path) == 0)
      return Files().TestPath(kept) == kPathMissing;
  }
  return 0;
}

// The index of the run's begin line: the last one in the log. -1 when there is none.
int RunBegin() {
  for (int i = LogLineTable.count - 1; i >= 0; --i)
    if (LogLineTable.line[i][0] == kLogRunBeginMark) return i;
  return -1;
}

int RunCompleted(int begin) {
  for (int i = begin + 1; i < LogLineTable.count; ++i)
    if (LogLineTable.line[i][0] == kLogRunEndMark) return 1;
  return 0;
}

void DeleteKeptFiles(int begin) {
  for (int i = begin + 1; i < LogLineTable.count; ++i) {
    char path[kPathSize], kept[kPathSize];
    if (KeptFileStands(LogLineTable.line[i], path, kept) && MayTakeBackFile(kept, kept))
      DeleteRunFile(kept, LinkCheckRoot(kept));
  }
}

void RemoveFolderIfEmpty(const char* path) {
  if (!Files().IsReparsePoint(path)) Files().RemoveFolder(path);
}

// Takes the run that the log's last begin line starts back, by the log
// alone: its files that no earlier line names, the player's files put back,
// its folders when empty, its lines (the log when it had no earlier ones).
// Every step may be done again: a process ended during it is taken back
// the same way at the next start. The log stays when it cannot be read.
void RollBackLoggedRun() {
  if (!PathExists(InstallLogPath) || !ReadInstallLogQuietly(InstallLogPath)) return;
  int begin = RunBegin();
  if (begin < 0) {
    // Ended before its first line: only an empty log is the run's.
    int empty = LogLineTable.count == 0;
    FreeLogLineTable();
    if (empty) Files().DeleteFile(InstallLogPath);
    return;
  }
  if (RunCompleted(begin)) {
    DeleteKeptFiles(begin);
    FreeLogLineTable();
    return;
  }
  // A first installation ended between its record and its completion line:
  // the record names what is taken back now.
  char recorded[kPathSize];
  int recordIsTheRuns = begin == 0 && ReadRecordValue(recorded, RecordKeyPath, "gamedir", kPathSize) &&
                        ComparePathsFolded(recorded, InstallFolder) == 0;
  // The copies of a take-back broken off midway go first.
  FreeCopies(Earlier, EarlierCount);
  EarlierCount = 0;
  Earlier = CopyFilesOfLines(begin, &EarlierCount);
  char** earlier = Earlier;
  int earlierCount = EarlierCount;
  if (!earlier) {
    FreeLogLineTable();
    return;  // the files stay, logged, for the uninstall of a later installation
  }
  ForgetCleanFolder();
  for (int i = begin + 1; i < LogLineTable.count; ++i) {
    char path[kPathSize];
    if (!FileOfLine(LogLineTable.line[i], path) || !MayTakeBackFile(LogLineTable.line[i], path)) continue;
    const char* key = path;
    if (bsearch(&key, earlier, earlierCount, sizeof *earlier, CompareLines)) continue;
    if (IsPlayersFileInPlace(path, begin + 1)) continue;
    DeleteRunFile(path, LinkCheckRoot(LogLineTable.line[i]));
  }
  FreeCopies(Earlier, EarlierCount);
  Earlier = 0;
  EarlierCount = 0;
  for (int i = LogLineTable.count - 1; i > begin; --i) {
    char path[kPathSize], kept[kPathSize];
    if (!KeptFileStands(LogLineTable.line[i], path, kept) || !MayTakeBackFile(path, path) ||
        !MayTakeBackFile(kept, kept) || !IsReachedWithoutLink(kept, LinkCheckRoot(kept)))
      continue;
    DeleteRunFile(path, LinkCheckRoot(path));
    Files().RenameFile(kept, path);
  }
  for (int i = LogLineTable.count - 1; i > begin; --i) {
    const char* line = LogLineTable.line[i];
    MenuLineParts parts;
    if (line[0] == kLogFolderMark && IsAbsoluteLocalPath(line + 1) && IsPathInside(line + 1, InstallFolder) &&
        IsReachedWithoutLink(line + 1, (int)strlen(InstallFolder) - 1))
      RemoveFolderIfEmpty(line + 1);
    if (line[0] == kLogMenuMark && ParseMenuLine(line + 1, 0, &parts) && IsMenuOfThisGame(parts) &&
        IsReachedWithoutLink(parts.gameMenu, (int)strlen(parts.programs))) {
      RemoveFolderIfEmpty(parts.gameMenu);
      char maker[2 * kPathSize];
      snprintf(maker, sizeof maker, "%s\\%s", parts.programs, parts.maker);
      RemoveFolderIfEmpty(maker);
    }
  }
  // The folders Start made, deepest first, once the log is out of the way.
  int aboveCount = 0;
  for (int i = begin + 1; i < LogLineTable.count && aboveCount < kAboveLimit; ++i)
    if (LogLineTable.line[i][0] == kLogAboveMark && IsAbsoluteLocalFolder(LogLineTable.line[i] + 1) &&
        IsPathInside(InstallFolder, LogLineTable.line[i] + 1))
      memcpy(AboveFolders[aboveCount++], LogLineTable.line[i] + 1, strlen(LogLineTable.line[i]));
  // Before the log, whose lines a process ended here still takes back.
  if (recordIsTheRuns) DeleteInstallRecord();
  if (begin == 0) {
    Files().SetNormalAttributes(InstallLogPath);
    Files().DeleteFile(InstallLogPath);
  } else {
    ReplaceInstallLog(InstallLogPath, LogLineTable.line, begin);
  }
  DeleteLogLeftovers(InstallLogPath);
  FreeLogLineTable();
  for (int i = 0; i < aboveCount; ++i) RemoveFolderIfEmpty(AboveFolders[i]);
}

void DeleteRunMark() {
  DeleteRecordValue(RecordKeyPath, kRunFoldersMark);
  DeleteRecordValue(RecordKeyPath, kRunMark);
  // The key the mark made, when nothing else is in it.
  if (strlen(RecordKeyPath) > 9 && strlen(BrandKeyPath) > 9) {
    DeleteKeyIfEmpty(RecordKeyPath);
    DeleteKeyIfEmpty(BrandKeyPath);
  }
}

}  // namespace

int ComparePathsFolded(const char* a, const char* b) {
  for (;;) {
    int n = CharacterLength(a);
    char x = n == 1 ? FoldedByte(*a) : *a, y = n == 1 ? FoldedByte(*b) : *b;
    if (x != y) return (unsigned char)x < (unsigned char)y ? -1 : 1;
    if (x == 0) return 0;
    if (n == 2 && a[1] != b[1]) return (unsigned char)a[1] < (unsigned char)b[1] ? -1 : 1;
    a += n;
    b += n;
  }
}

void BeginInstallRun(const char* folder) {
  FreeRun();
  Run.active = 1;
  // Not checked: a record key the user may not write leaves the run unknown
  // after a crash, as before; everything else of it works.
  WriteRecordValue(folder, RecordKeyPath, kRunMark);
  SetFatalCleanup(RollBackInstallRun);
}

void NoteFolderMade(const char* path) {
  if (!Run.active) return;
  if (Run.folderCount == Run.folderCapacity) {
    int capacity = Run.folderCapacity ? Run.folderCapacity * 2 : 16;
    char** grown = (char**)realloc(Run.folders, sizeof(char*) * capacity);
    if (!grown) return;  // left over when rolled back; logged all the same
    Run.folders = grown;
    Run.folderCapacity = capacity;
  }
  size_t size = strlen(path) + 1;
  char* copy = (char*)malloc(size);
  if (!copy) return;
  memcpy(copy, path, size);
  Run.folders[Run.folderCount++] = copy;
}

void NoteInstallLogCreated(int) {
  FreeEarlier();
  // The files that earlier lines name are an earlier installation's: a run
  // that writes over them keeps nothing aside, and its rollback leaves them.
  if (ReadInstallLogQuietly(InstallLogPath)) {
    Run.earlier = CopyFilesOfLines(LogLineTable.count, &Run.earlierCount);
    FreeLogLineTable();
  }
  char line[2] = {kLogRunBeginMark, 0};
  AppendInstallLog(InstallLogPath, line);
}

void LogFoldersMadeSoFar() {
  // Beside the mark, for a take-back that finds the log gone.
  char outermost[kPathSize];
  if (Run.foldersLogged == 0 && Run.folderCount > 0 &&
      snprintf(outermost, sizeof outermost, "%s\\", Run.folders[0]) < (int)sizeof outermost)
    WriteRecordValue(outermost, RecordKeyPath, kRunFoldersMark);
  for (int i = Run.folderCount - 1; i >= Run.foldersLogged; --i) {
    char line[kPathSize + 2];
    // Folders of the installation folder's path: they and their marker fit a log line.
    snprintf(line, sizeof line, "%c%s\\", kLogAboveMark, Run.folders[i]);
    AppendInstallLog(InstallLogPath, line);
  }
  Run.foldersLogged = Run.folderCount;
}

void KeepPlayersFile(const char* destination) {
  if (!Run.active || Files().TestPath(destination) != kPathExists) return;
  const char* key = destination;
  if (Run.earlier && bsearch(&key, Run.earlier, Run.earlierCount, sizeof *Run.earlier, CompareLines)) return;
  int folder = ParentLength(destination);
  char kept[kPathSize];
  char name[16];
  for (unsigned n = 0;; ++n) {
    if (n > 0xFFFF) ReportFatalWith(kMsgCannotCreateFile, destination);
    snprintf(name, sizeof name, "~DXK%04X.TMP", n);
    if (snprintf(kept, sizeof kept, "%.*s\\%s", folder, destination, name) >= (int)sizeof kept)
      ReportFatalWith(kMsgPathTooLong, destination);
    if (Files().TestPath(kept) == kPathMissing) break;
  }
  char line[kPathSize + 32];
  if (snprintf(line, sizeof line, "%c%s%c%s", kLogKeptMark, destination, kLogFieldSeparator, name) >= kLogLineSize)
    ReportFatalWith(kMsgPathTooLong, destination);
  // Logged before it moves: a process ended in between finds the file in its place.
  AppendInstallLog(InstallLogPath, line);
  if (!Files().RenameFile(destination, kept)) ReportFatalWith(kMsgCannotCreateFile, destination);
}

int OutermostFolderMade(char* out) {
  if (Run.foldersLogged == 0 || !Run.folders) return 0;
  return snprintf(out, kPathSize, "%s\\", Run.folders[0]) < kPathSize;
}

void CompleteInstallRun() {
  char line[2] = {kLogRunEndMark, 0};
  AppendInstallLog(InstallLogPath, line);
}

void EndInstallRun() {
  SetFatalCleanup(0);
  if (Run.active) DeleteRunMark();
  // The player's files that the completed run wrote over go now.
  if (Run.active && ReadInstallLogQuietly(InstallLogPath)) {
    int begin = RunBegin();
    if (begin >= 0 && RunCompleted(begin)) DeleteKeptFiles(begin);
    FreeLogLineTable();
  }
  FreeRun();
}

void RollBackInstallRun() {
  if (!Run.active) return;
  SetFatalCleanup(0);
  // A file being written when the run broke off is still open, and Windows
  // deletes no open file.
  Files().CloseAllStreams();
  RollBackLoggedRun();
  // A folder someone replaced by a link meanwhile is not the run's any more.
  for (int i = Run.folderCount - 1; i >= 0; --i)
    if (!Files().IsReparsePoint(Run.folders[i])) Files().RemoveFolder(Run.folders[i]);
  DeleteRunMark();
  FreeRun();
}

int TakeBackInterruptedRun(WindowHandle owner) {
  char folder[kPathSize];
  if (!ReadRecordValue(folder, RecordKeyPath, kRunMark, kPathSize)) return 0;
  // The mark is this user's, but anyone's program could have written it: only
  // a folder whose log may be had is acted on.
  char log[kPathSize];
  if (!IsAbsoluteLocalFolder(folder) || snprintf(log, sizeof log, "%sinstlog.txt", folder) >= (int)sizeof log) {
    DeleteRunMark();
    return 0;
  }
  char question[kPathSize + 256];
  snprintf(question, sizeof question, kMsgAskTakeBackRun, folder);
  if (Ui().MessageBox(owner, question, kTitleTakeBackRun, kMbYesNo) != kIdYes) return 0;
  memcpy(InstallFolder, folder, kPathSize);
  memcpy(InstallLogPath, log, kPathSize);
  RollBackLoggedRun();
  // The folders the run's Start made, when nothing of them is left (also
  // when a take-back ended after the log went, before they did).
  char outermost[kPathSize];
  if (!PathExists(InstallLogPath) && ReadRecordValue(outermost, RecordKeyPath, kRunFoldersMark, kPathSize) &&
      IsAbsoluteLocalFolder(outermost) && IsPathInside(folder, outermost)) {
    char part[kPathSize];
    memcpy(part, folder, kPathSize);
    for (;;) {
      RemoveFolderIfEmpty(part);
      if (IsPathInside(outermost, part)) break;
      int parent = ParentLength(part);
      if (parent < 3) break;
      part[parent + 1] = 0;
    }
  }
  DeleteRunMark();
  InstallFolder[0] = 0;
  InstallLogPath[0] = 0;
  return 1;
}
