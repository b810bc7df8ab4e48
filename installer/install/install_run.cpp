#include "install_run.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "code_page.h"
#include "file_system.h"
#include "install_log.h"
#include "installer_state.h"
#include "link_free_path.h"
#include "report_fatal.h"

namespace {

struct InstallRun {
  int active;
  char** folders;  // heap copies, in the order made
  int folderCount, folderCapacity;
  int foldersLogged;
  int logState;  // kLogNotYet, kLogMade or kLogExisted
};

enum { kLogNotYet, kLogMade, kLogExisted };

InstallRun Run;

void FreeRun() {
  for (int i = 0; i < Run.folderCount; ++i) free(Run.folders[i]);
  free(Run.folders);
  memset(&Run, 0, sizeof Run);
}

char FoldedByte(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

int CompareLines(const void* a, const void* b) {
  return ComparePathsFolded(*(const char* const*)a, *(const char* const*)b);
}

int IsFileLine(const char* line) {
  return line[0] != kLogFolderMark && line[0] != kLogCaptionMark && line[0] != kLogRecordMark;
}

// Where the parts that must be no link start: below the installation
// folder; for a file elsewhere (a shortcut), at its own folder.
int LinkCheckRoot(const char* path) {
  int parent = ParentLength(path);
  int root = (int)strlen(InstallFolder) - 1;
  if (parent >= root && strncmp(path, InstallFolder, root + 1) == 0) return root;
  char folder[kPathSize];
  memcpy(folder, path, parent);
  folder[parent] = 0;
  return ParentLength(folder);
}

// The files the run's lines name, not the earlier installation's: those
// are its own, also where the run wrote over them.
void DeleteFilesOfRun(int earlier) {
  int count = LogLineTable.count;
  const char** kept = (const char**)malloc(sizeof(const char*) * (earlier > 0 ? earlier : 1));
  int keptCount = 0;
  if (!kept) return;  // the files stay, logged, for the uninstall of a later installation
  ForgetCleanFolder();
  for (int i = 0; i < earlier && i < count; ++i)
    if (IsFileLine(LogLineTable.line[i])) kept[keptCount++] = LogLineTable.line[i];
  // Sorted once: a run of many files against a long earlier log stays linear-logarithmic.
  qsort(kept, keptCount, sizeof *kept, CompareLines);
  for (int i = earlier; i < count; ++i) {
    const char* line = LogLineTable.line[i];
    if (!IsFileLine(line)) continue;
    if (bsearch(&line, kept, keptCount, sizeof *kept, CompareLines)) continue;
    if (Files().TestPath(line) == kPathMissing || !IsReachedWithoutLink(line, LinkCheckRoot(line))) continue;
    Files().SetNormalAttributes(line);
    Files().DeleteFile(line);
  }
  free(kept);
}

// The log as the run found it: gone when the run made it, else its earlier lines.
void RestoreLog() {
  if (Run.logState == kLogNotYet || !PathExists(InstallLogPath)) return;
  if (!ReadInstallLog(InstallLogPath)) return;  // told; what it names stays for the uninstall
  int earlier = Run.logState == kLogMade ? 0 : EarlierLogLineCount;
  if (earlier > LogLineTable.count) earlier = LogLineTable.count;
  DeleteFilesOfRun(earlier);
  if (earlier == 0 && Run.logState == kLogMade) {
    Files().SetNormalAttributes(InstallLogPath);
    Files().DeleteFile(InstallLogPath);
  } else {
    ReplaceInstallLog(InstallLogPath, LogLineTable.line, earlier);
  }
  FreeLogLineTable();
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

void BeginInstallRun() {
  FreeRun();
  Run.active = 1;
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

void NoteInstallLogCreated(int existedBefore) { Run.logState = existedBefore ? kLogExisted : kLogMade; }

void LogFoldersMadeSoFar() {
  for (int i = Run.folderCount - 1; i >= Run.foldersLogged; --i) {
    char line[kPathSize + 2];
    // Folders of the installation folder's path: they and their marker fit a log line.
    snprintf(line, sizeof line, "%c%s\\", kLogFolderMark, Run.folders[i]);
    AppendInstallLog(InstallLogPath, line);
  }
  Run.foldersLogged = Run.folderCount;
}

void EndInstallRun() {
  SetFatalCleanup(0);
  FreeRun();
}

void RollBackInstallRun() {
  if (!Run.active) return;
  SetFatalCleanup(0);
  // A file being written when the run broke off is still open, and Windows
  // deletes no open file.
  Files().CloseAllStreams();
  RestoreLog();
  // A folder someone replaced by a link meanwhile is not the run's any more.
  for (int i = Run.folderCount - 1; i >= 0; --i)
    if (!Files().IsReparsePoint(Run.folders[i])) Files().RemoveFolder(Run.folders[i]);
  FreeRun();
}
