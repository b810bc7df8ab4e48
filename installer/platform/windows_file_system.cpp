#include <errno.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include "file_system.h"

namespace {

class WindowsFileSystem : public FileSystem {
 public:
  PathState TestPath(const char* path) override {
    if (_access(path, 0) == 0) return kPathExists;
    return errno == ENOENT ? kPathMissing : kPathInaccessible;
  }
  FileStream* Open(const char* path, OpenMode mode) override {
    const char* m = mode == kOpenRead ? "rb" : mode == kOpenWrite ? "wb" : "ab";
    return (FileStream*)fopen(path, m);
  }
  int Read(FileStream* stream, void* buffer, int size) override {
    FILE* f = (FILE*)stream;
    size_t n = fread(buffer, 1, size, f);
    if (n == 0 && ferror(f)) return -1;
    return (int)n;
  }
  int Write(FileStream* stream, const void* data, int size) override {
    FILE* f = (FILE*)stream;
    size_t n = fwrite(data, 1, size, f);
    // Unbuffered writes reach the disk now, so a full disk shows in the count.
    if (fflush(f) != 0 && n == (size_t)size) n = 0;
    return (int)n;
  }
  void Close(FileStream* stream) override { fclose((FILE*)stream); }
  int CreateFolder(const char* path) override { return CreateDirectoryA(path, 0) != 0; }
  int SetNormalAttributes(const char* path) override {
    return SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL) != 0;
  }
  int CopyFileOver(const char* from, const char* to) override { return CopyFileA(from, to, FALSE) != 0; }
};

}  // namespace

FileSystem* WindowsFiles() {
  // Never destroyed: global destructors that run at exit still use it.
  static WindowsFileSystem* files = new WindowsFileSystem;
  return files;
}
