// A file written under a temporary name beside its final path, piece by
// piece, and renamed to that path only when complete.
#pragma once
#include <stdint.h>

#include <string>

class PendingFile {
 public:
  PendingFile() : fd_(-1) {}
  ~PendingFile() { Abandon(); }  // an unfinished file leaves nothing
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the temporary file for `path`; failures are reported under
  // `path`.
  int Open(const std::string& path, std::string* error);
  int Write(const void* bytes, size_t size, std::string* error);
  // Overwrites bytes already written (a header whose sizes are known last).
  int WriteAt(uint64_t offset, const void* bytes, size_t size, std::string* error);
  uint64_t Size() const { return size_; }
  // Flushes the data to disk and renames the file to its path.
  int Commit(std::string* error);
  void Abandon();

 private:
  int Failed(std::string* error);

  int fd_;
  std::string path_, temporary_;
  uint64_t size_ = 0;
};
