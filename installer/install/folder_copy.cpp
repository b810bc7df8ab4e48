#include "folder_copy.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "create_path.h"
#include "file_system.h"
#include "format_path.h"
#include "install_log.h"
#include "install_run.h"
#include "installer_state.h"
#include "messages.h"
#include "progress_window.h"
#include "report_fatal.h"

FolderNames FolderNameTable;

void FreeFolderNameTable() {
  for (int i = 0; i < FolderNameTable.count; ++i) free(FolderNameTable.names[i]);
  FolderNameTable.count = 0;
}

static void AddFolderName(const char* sourceFolder, const char* name) {
  if (FolderNameTable.count == kFolderNameLimit) ReportFatalWith(kMsgTooManyFiles, sourceFolder);
  size_t size = strlen(name) + 1;
  char* copy = (char*)malloc(size);
  if (!copy) ReportFatal(kMsgOutOfMemory);
  memcpy(copy, name, size);
  FolderNameTable.names[FolderNameTable.count++] = copy;
}


namespace {

// Owns a folder enumeration; a fatal end that unwinds (as in the tests) closes it.
class FolderListing {
 public:
  FolderListing(const char* pattern, FoundEntry* first) : search_(Files().FindFirst(pattern, first)) {}
  ~FolderListing() { Close(); }
  int found() const { return search_ != 0; }
  int Next(FoundEntry* entry) { return Files().FindNext(search_, entry); }
  void Close() {
    if (search_) Files().FindClose(search_);
    search_ = 0;
  }

 private:
  FolderSearch* search_;
};

}  // namespace

// Fills the table from the listing; 0 when the folder lists nothing at all.
static int ListFolder(const char* sourceFolder) {
  char pattern[kPathSize];
  FormatPath(pattern, "%s*.*", sourceFolder);
  FoundEntry entry;
  FolderListing listing(pattern, &entry);
  if (!listing.found()) return 0;
  do {
    if (!entry.isFolder)
      AddFolderName(sourceFolder, entry.name);
    else if (!IsDotEntry(entry.name))
      ReportFatal(kMsgSubfolders);
  } while (listing.Next(&entry));
  listing.Close();
  return 1;
}

// The log is the installer's own: a disc file that would replace it ends the
// program before any file of its folder is copied. So does one onto the names
// of its rewrite ("instlog.new", "instlog.old"), which a later read or
// uninstall takes for a broken-off rewrite's leftover. Windows drops trailing
// dots and blanks from a name, so "instlog.txt." is the log as well.
static void RefuseCopyOntoLog(const char* destinationFolder, const char* sourceFolder) {
  char fresh[kPathSize];
  char old[kPathSize];
  int siblings = LogSiblingPath(fresh, sizeof fresh, InstallLogPath, ".new") &&
                 LogSiblingPath(old, sizeof old, InstallLogPath, ".old");
  for (int i = 0; i < FolderNameTable.count; ++i) {
    const char* name = FolderNameTable.names[i];
    char destination[kPathSize * 2];
    int length = snprintf(destination, sizeof destination, "%s%s", destinationFolder, name);
    while (length > 0 && (destination[length - 1] == '.' || destination[length - 1] == ' ')) destination[--length] = 0;
    int ontoLog = ComparePathsFolded(destination, InstallLogPath) == 0 ||
                  (siblings && (ComparePathsFolded(destination, fresh) == 0 || ComparePathsFolded(destination, old) == 0));
    if (!ontoLog) continue;
    char source[kPathSize * 2];
    snprintf(source, sizeof source, "%s%s", sourceFolder, name);
    ReportFatalWith(kMsgCopyOntoLog, source);
  }
}

int CopyFolder(const char* destinationFolder, const char* sourceFolder) {
  if (!PathExists(sourceFolder)) ReportFatalWith(kMsgSourceInaccessible, sourceFolder);
  if (!PathExists(destinationFolder)) {
    // The marker and the path must fit a log line, which the uninstall reads
    // back into 260 bytes.
    if (strlen(destinationFolder) + 1 >= kPathSize) ReportFatalWith(kMsgPathTooLong, destinationFolder);
    // Logged first: a process ended in between leaves nothing unlogged.
    char line[kPathSize];
    snprintf(line, sizeof line, ":%s", destinationFolder);
    AppendInstallLog(InstallLogPath, line);
    CreatePath(destinationFolder);
  }
  if (!ListFolder(sourceFolder)) return 1;
  RefuseCopyOntoLog(destinationFolder, sourceFolder);
  int copied = 1;
  for (int i = 0; i < FolderNameTable.count && copied; ++i)
    copied = CopyOneFile(destinationFolder, sourceFolder, FolderNameTable.names[i]);
  FreeFolderNameTable();
  return copied;
}

int CopyOneFile(const char* destinationFolder, const char* sourceFolder, const char* name) {
  char destination[kPathSize];
  char source[kPathSize];
  FormatPath(destination, "%s%s", destinationFolder, name);
  FormatPath(source, "%s%s", sourceFolder, name);
  KeepPlayersFile(destination);
  // Logged before the copy starts, so that a copy ended by a full disk, a
  // read error or a killed process leaves its partial file logged.
  AppendInstallLog(InstallLogPath, destination);
  int result = CopyWithProgress(source, destination);
  Files().SetNormalAttributes(destination);
  return result;
}
