// An in-memory file system for native tests. Paths compare without regard to
// ASCII case, as on Windows; a trailing backslash names the same folder.
#pragma once
#include <map>
#include <set>
#include <string>
#include "../file_system.h"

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
  bool failCreateFolder = false;

  int openStreams() const { return open_; }

  PathState TestPath(const char* path) override;
  FileStream* Open(const char* path, OpenMode mode) override;
  int Read(FileStream* stream, void* buffer, int size) override;
  int Write(FileStream* stream, const void* data, int size) override;
  void Close(FileStream* stream) override;
  int CreateFolder(const char* path) override;
  int SetNormalAttributes(const char* path) override;
  int CopyFileOver(const char* from, const char* to) override;

  std::map<std::string, std::string> files;  // key: folded path
  std::set<std::string> folders;             // key: folded path
  std::map<std::string, std::string> names;  // folded path -> path as first given
  std::set<std::string> readOnly;

  static std::string Key(const std::string& path);

 private:
  int open_ = 0;
};
