#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include "file_system.h"

namespace {

typedef BOOL(WINAPI* MoveFileExFunction)(LPCSTR from, LPCSTR to, DWORD flags);

// Looked up at run time: Windows 98 has no MoveFileExA that works (an import
// would keep the program from starting where there is none), and it is used
// only on Windows NT, whose GetVersion has the top bit clear.
MoveFileExFunction MoveFileOverFunction() {
  static int looked;
  static MoveFileExFunction function;
  if (!looked) {
    looked = 1;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel && (GetVersion() & 0x80000000) == 0)
      function = (MoveFileExFunction)GetProcAddress(kernel, "MoveFileExA");
  }
  return function;
}

class WindowsFileSystem : public FileSystem {
 public:
  PathState TestPath(const char* path) override {
    if (_access(path, 0) == 0) return kPathExists;
    return errno == ENOENT ? kPathMissing : kPathInaccessible;
  }
  FileStream* Open(const char* path, OpenMode mode) override {
    if (mode == kOpenReadLocked) return OpenLocked(path);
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
  int CopyFileNew(const char* from, const char* to) override { return CopyFileA(from, to, TRUE) != 0; }
  int DeleteFile(const char* path) override { return remove(path) == 0; }
  int RemoveFolder(const char* path) override { return _rmdir(path) == 0; }
  int FileLength(const char* path, long* length) override {
    int fd = _open(path, _O_RDONLY | _O_BINARY);
    if (fd < 0) return 0;
    *length = _filelength(fd);
    _close(fd);
    return 1;
  }
  FolderSearch* FindFirst(const char* pattern, FoundEntry* entry) override {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) return 0;
    Fill(data, entry);
    return (FolderSearch*)h;
  }
  int FindNext(FolderSearch* search, FoundEntry* entry) override {
    WIN32_FIND_DATAA data;
    if (!FindNextFileA((HANDLE)search, &data)) return 0;
    Fill(data, entry);
    return 1;
  }
  void FindClose(FolderSearch* search) override { ::FindClose((HANDLE)search); }
  void CloseAllStreams() override { _fcloseall(); }
  int FlushToDisk(FileStream* stream) override {
    FILE* f = (FILE*)stream;
    return fflush(f) == 0 && _commit(_fileno(f)) == 0;
  }
  int RenameFile(const char* from, const char* to) override { return MoveFileA(from, to) != 0; }
  int CanRenameFileOver() override { return MoveFileOverFunction() != 0; }
  int RenameFileOver(const char* from, const char* to) override {
    MoveFileExFunction move = MoveFileOverFunction();
    return move && move(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  int DeleteAtRestart(const char* path) override {
    MoveFileExFunction move = MoveFileOverFunction();
    return move && move(path, 0, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
  }
  int IsReparsePoint(const char* path) override {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }

 private:
  static FileStream* OpenLocked(const char* path) {
    // Shared for reading only, so a started program can still map it.
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int fd = _open_osfhandle((intptr_t)h, _O_RDONLY | _O_BINARY);
    if (fd < 0) {
      CloseHandle(h);
      return 0;
    }
    FILE* f = _fdopen(fd, "rb");
    if (!f) _close(fd);
    return (FileStream*)f;
  }
  static void Fill(const WIN32_FIND_DATAA& data, FoundEntry* entry) {
    lstrcpynA(entry->name, data.cFileName, sizeof entry->name);
    entry->isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry->isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }
};

}  // namespace

FileSystem* WindowsFiles() {
  // Never destroyed: global destructors that run at exit still use it.
  static WindowsFileSystem* files = new WindowsFileSystem;
  return files;
}
