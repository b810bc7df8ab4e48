// An in-memory file system for native tests. Paths compare without regard to
// ASCII case, as on Windows; a trailing backslash names the same folder.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>
#include "../file_system.h"

struct FakeKill {};

class FakeFileSystem : public FileSystem {
 public:
  // Files as stored on disk (the bytes, CR LF and all).
  void AddFile(const std::string& path, const std::string& bytes);
  void AddFolder(const std::string& path);
  bool HasFile(const std::string& path) const;
  bool HasFolder(const std::string& path) const;
  std::string FileBytes(const std::string& path) const;
  void Remove(const std::string& path);

  // Faults to inject.
  std::set<std::string> unopenable;    // Open fails
  std::set<std::string> inaccessible;  // TestPath says kPathInaccessible
  std::map<std::string, int> readErrorAt;  // Read fails once this many bytes were read
  long long diskSpace = -1;            // bytes that may still be written; -1: no limit
  bool deleteFreesSpace = false;       // a deleted file's bytes may be written again
  bool failCreateFolder = false;
  std::set<std::string> unwritable;    // folded folders whose rights let no folder be created in them
  std::set<std::string> heldOpen;      // another process has it open: CopyFileOver onto it fails

  int openStreams() const { return open_; }

  PathState TestPath(const char* path) override;
  FileStream* Open(const char* path, OpenMode mode) override;
  int Read(FileStream* stream, void* buffer, int size) override;
  int Write(FileStream* stream, const void* data, int size) override;
  void Close(FileStream* stream) override;
  int CreateFolder(const char* path) override;
  int SetNormalAttributes(const char* path) override;
  int CopyFileOver(const char* from, const char* to) override;
  int CopyFileNew(const char* from, const char* to) override;
  int DeleteFile(const char* path) override;
  int RemoveFolder(const char* path) override;
  int FileLength(const char* path, long* length) override;
  // Lists "." and "..", then the folder's entries in key order, unless
  // listingOrder names the order (folded names, for tests of the order).
  FolderSearch* FindFirst(const char* pattern, FoundEntry* entry) override;
  int FindNext(FolderSearch* search, FoundEntry* entry) override;
  void FindClose(FolderSearch* search) override;
  void CloseAllStreams() override;
  int FlushToDisk(FileStream* stream) override;
  int RenameFile(const char* from, const char* to) override;
  int CanRenameFileOver() override { return !windows98; }
  int RenameFileOver(const char* from, const char* to) override;
  int IsReparsePoint(const char* path) override;
  int DeleteAtRestart(const char* path) override {
    deletedAtRestart.push_back(path);
    return 1;
  }
  std::vector<std::string> deletedAtRestart;

  bool windows98 = false;            // no RenameFileOver
  std::set<std::string> unrenamable;  // RenameFile / RenameFileOver from or onto it fail
  // The process is killed after this many more changes of the disk (a
  // write, a rename, a deletion, a file created or emptied): the change that
  // would pass it throws FakeKill, a write after part of its bytes. -1: never.
  int changesUntilKill = -1;

  std::map<std::string, std::vector<std::string>> listingOrder;  // folded folder -> names
  std::set<std::string> undeletable;  // DeleteFile / RemoveFolder fail
  int openSearches() const { return searches_; }

  std::map<std::string, std::string> files;  // key: folded path
  std::set<std::string> folders;             // key: folded path
  std::map<std::string, std::string> names;  // folded path -> path as first given
  std::set<std::string> readOnly;
  std::set<std::string> links;  // folded folder paths listed as reparse points

  static std::string Key(const std::string& path);

 private:
  // Counts one change of the disk; throws FakeKill when it is one too many.
  void Change();
  int open_ = 0;
  int searches_ = 0;
  std::set<FileStream*> streams_;
};
