/*
 * Builds a file under a temporary name and puts it in place with one rename. Open creates it,
 * Write appends, WriteAt patches earlier bytes, and Commit flushes, closes and renames. Between
 * the calls fd_ and temporary_ tell what is still to be closed and unlinked, so a failed step can
 * leave both to Abandon.
 */
#include "pending_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "picture_files.h"
#include "stop_request.h"

int PendingFile::Open(const std::string& path, std::string* error) {
  Abandon();
  path_ = path;
  temporary_ = TemporaryNameFor(path);
  fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    // O_EXCL fails when the name already exists. That file was not made here, so Abandon must not
    // unlink it.
    temporary_.clear();
    return Failed(error);
  }
  size_ = 0;
  return 1;
}

int PendingFile::Failed(std::string* error) {
  *error = "cannot write " + path_ + ": " + strerror(errno);
  return 0;
}

static int WriteAll(int fd, const uint8_t* bytes, size_t size, off_t offset, bool positioned) {
  while (size > 0) {
    const ssize_t n = positioned ? pwrite(fd, bytes, size, offset) : write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return 0;
    }
    bytes += n;
    size -= (size_t)n;
    offset += n;
  }
  return 1;
}

int PendingFile::Write(const void* bytes, size_t size, std::string* error) {
  if (!WriteAll(fd_, (const uint8_t*)bytes, size, 0, false)) return Failed(error);
  size_ += size;
  return 1;
}

int PendingFile::WriteAt(uint64_t offset, const void* bytes, size_t size, std::string* error) {
  // pwrite leaves the file position alone, so a later Write still appends, and size_ does not
  // grow.
  if (!WriteAll(fd_, (const uint8_t*)bytes, size, (off_t)offset, true)) return Failed(error);
  return 1;
}

int PendingFile::Commit(std::string* error) {
  // A full disk may only show when the data is flushed.
  if (fsync(fd_) != 0 && errno != EINVAL) return Failed(error);
  const int closed = close(fd_);
  fd_ = -1;
  if (closed != 0) return Failed(error);
  StopSignalsHeld held;
  // Looked at right before the rename, since after it the file stands under its final name.
  if (StopRequested()) {
    *error = kStoppedMessage;
    return 0;
  }
  if (rename(temporary_.c_str(), path_.c_str()) != 0) return Failed(error);
  temporary_.clear();
  return 1;
}

void PendingFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}
