/*
 * Implements the FileSystem interface over the C run-time library and Win32, through one object
 * that WindowsFiles hands out. A method given a path has two branches: when Wide() returns its
 * function table, the path is converted and passed to a wide function, otherwise its bytes go to
 * the ANSI one. A failed conversion comes back as the method's ordinary failure. FileStream is a
 * FILE and FolderSearch a find handle under another type, so a stream from Open must end in Close
 * and a search from FindFirst in FindClose.
 */
#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include "file_system.h"
#include "windows_wide.h"

namespace {

typedef BOOL(WINAPI* MoveFileExFunction)(LPCSTR from, LPCSTR to, DWORD flags);

// Looked up at run time: Windows 98 has no MoveFileExA that works (an import
// would keep the program from starting where there is none), and it is used
// only on Windows NT, whose GetVersion has the top bit clear.
MoveFileExFunction MoveFileOverFunction() {
  // Kept apart from function, because null is also a valid outcome: a failed lookup is remembered
  // and not tried again.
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

// On the NT family every path goes to the wide functions (windows_wide.h); a
// path holding bytes that are no character names no file and fails, as a
// name Windows cannot make would.
class WindowsFileSystem : public FileSystem {
 public:
  PathState TestPath(const char* path) override {
    const WideCalls* w = Wide();
    int result;
    if (w) {
      WideText wide(path);
      if (!wide.ok()) return kPathMissing;
      result = w->_waccess(wide.get(), 0);
    } else {
      result = _access(path, 0);
    }
    if (result == 0) return kPathExists;
    // Only ENOENT means missing. Other errors, such as a denied access, are reported as
    // inaccessible, so a caller does not take the path for free.
    return errno == ENOENT ? kPathMissing : kPathInaccessible;
  }
  FileStream* Open(const char* path, OpenMode mode) override {
    // Handled apart, because fopen has no way to state the sharing.
    if (mode == kOpenReadLocked) return OpenLocked(path);
    // The modes are binary, so the library changes no line ends; the text functions do that
    // themselves. A mode that is neither read nor write appends.
    const char* m = mode == kOpenRead ? "rb" : mode == kOpenWrite ? "wb" : "ab";
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      const wchar_t* wideMode = mode == kOpenRead ? L"rb" : mode == kOpenWrite ? L"wb" : L"ab";
      return wide.ok() ? (FileStream*)w->_wfopen(wide.get(), wideMode) : 0;
    }
    return (FileStream*)fopen(path, m);
  }
  int Read(FileStream* stream, void* buffer, int size) override {
    FILE* f = (FILE*)stream;
    size_t n = fread(buffer, 1, size, f);
    // A count of 0 without an error is the end of the file. An error after some bytes still
    // returns those bytes.
    if (n == 0 && ferror(f)) return -1;
    return (int)n;
  }
  // A flush that fails after a full count returns 0, so a caller that compares the count with size
  // sees the failure.
  int Write(FileStream* stream, const void* data, int size) override {
    FILE* f = (FILE*)stream;
    size_t n = fwrite(data, 1, size, f);
    // Unbuffered writes reach the disk now, so a full disk shows in the count.
    if (fflush(f) != 0 && n == (size_t)size) n = 0;
    return (int)n;
  }
  void Close(FileStream* stream) override { fclose((FILE*)stream); }
  // Also 0 when the folder already exists, since Windows refuses to create it again.
  int CreateFolder(const char* path) override {
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      return wide.ok() && w->CreateDirectoryW(wide.get(), 0) != 0;
    }
    return CreateDirectoryA(path, 0) != 0;
  }
  int SetNormalAttributes(const char* path) override {
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      return wide.ok() && w->SetFileAttributesW(wide.get(), FILE_ATTRIBUTE_NORMAL) != 0;
    }
    return SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL) != 0;
  }
  int CopyFileOver(const char* from, const char* to) override {
    if (const WideCalls* w = Wide()) {
      WideText wideFrom(from), wideTo(to);
      // FALSE lets the copy replace an existing file; CopyFileNew passes TRUE and fails on one.
      return wideFrom.ok() && wideTo.ok() && w->CopyFileW(wideFrom.get(), wideTo.get(), FALSE) != 0;
    }
    return CopyFileA(from, to, FALSE) != 0;
  }
  int CopyFileNew(const char* from, const char* to) override {
    if (const WideCalls* w = Wide()) {
      WideText wideFrom(from), wideTo(to);
      return wideFrom.ok() && wideTo.ok() && w->CopyFileW(wideFrom.get(), wideTo.get(), TRUE) != 0;
    }
    return CopyFileA(from, to, TRUE) != 0;
  }
  int DeleteFile(const char* path) override {
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      // The run-time functions return 0 for success, the reverse of the Win32 calls around them.
      return wide.ok() && w->_wremove(wide.get()) == 0;
    }
    return remove(path) == 0;
  }
  int RemoveFolder(const char* path) override {
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      return wide.ok() && w->_wrmdir(wide.get()) == 0;
    }
    return _rmdir(path) == 0;
  }
  // Opens the file to measure it, so a file that cannot be opened for reading gives 0 and leaves
  // length untouched.
  int FileLength(const char* path, long* length) override {
    int fd;
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      fd = wide.ok() ? w->_wopen(wide.get(), _O_RDONLY | _O_BINARY) : -1;
    } else {
      fd = _open(path, _O_RDONLY | _O_BINARY);
    }
    if (fd < 0) return 0;
    *length = _filelength(fd);
    _close(fd);
    return 1;
  }
  // Entry holds the first match on return. Null means no match, a failed search or an unusable
  // pattern, and then there is nothing to close.
  FolderSearch* FindFirst(const char* pattern, FoundEntry* entry) override {
    HANDLE h;
    if (const WideCalls* w = Wide()) {
      WideText wide(pattern);
      if (!wide.ok()) return 0;
      WIN32_FIND_DATAW data;
      h = w->FindFirstFileW(wide.get(), &data);
      if (h == INVALID_HANDLE_VALUE) return 0;
      Fill(data, entry);
    } else {
      WIN32_FIND_DATAA data;
      h = FindFirstFileA(pattern, &data);
      if (h == INVALID_HANDLE_VALUE) return 0;
      Fill(data, entry);
    }
    return (FolderSearch*)h;
  }
  int FindNext(FolderSearch* search, FoundEntry* entry) override {
    if (const WideCalls* w = Wide()) {
      WIN32_FIND_DATAW data;
      if (!w->FindNextFileW((HANDLE)search, &data)) return 0;
      Fill(data, entry);
      return 1;
    }
    WIN32_FIND_DATAA data;
    if (!FindNextFileA((HANDLE)search, &data)) return 0;
    Fill(data, entry);
    return 1;
  }
  // The :: reaches the Windows function; without it the method would call itself.
  void FindClose(FolderSearch* search) override { ::FindClose((HANDLE)search); }
  // Closes the streams still open in the whole process, apart from the standard ones; pointers to
  // them must not be used or closed afterwards.
  void CloseAllStreams() override { _fcloseall(); }
  int FlushToDisk(FileStream* stream) override {
    FILE* f = (FILE*)stream;
    // The order matters: fflush hands the library's buffer to Windows, then _commit has Windows
    // write it to the disk. The other way round, the buffered bytes would miss the commit.
    return fflush(f) == 0 && _commit(_fileno(f)) == 0;
  }
  // Fails when the target exists; RenameFileOver is the one that replaces it.
  int RenameFile(const char* from, const char* to) override {
    if (const WideCalls* w = Wide()) {
      WideText wideFrom(from), wideTo(to);
      return wideFrom.ok() && wideTo.ok() && w->MoveFileW(wideFrom.get(), wideTo.get()) != 0;
    }
    return MoveFileA(from, to) != 0;
  }
  int CanRenameFileOver() override { return Wide() || MoveFileOverFunction() != 0; }
  int RenameFileOver(const char* from, const char* to) override {
    // Write-through makes the call return only when the move has reached the disk. Copying is not
    // allowed, so a move to another volume fails.
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (const WideCalls* w = Wide()) {
      WideText wideFrom(from), wideTo(to);
      return wideFrom.ok() && wideTo.ok() && w->MoveFileExW(wideFrom.get(), wideTo.get(), flags) != 0;
    }
    MoveFileExFunction move = MoveFileOverFunction();
    return move && move(from, to, flags) != 0;
  }
  // A null target with this flag asks for deletion. Success means only that the request is
  // recorded: the file stays until Windows restarts.
  int DeleteAtRestart(const char* path) override {
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      return wide.ok() && w->MoveFileExW(wide.get(), 0, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    }
    MoveFileExFunction move = MoveFileOverFunction();
    return move && move(path, 0, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
  }
  // A path that cannot be read or converted gives 0, the same answer as an ordinary file.
  int IsReparsePoint(const char* path) override {
    DWORD attributes;
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      attributes = wide.ok() ? w->GetFileAttributesW(wide.get()) : INVALID_FILE_ATTRIBUTES;
    } else {
      attributes = GetFileAttributesA(path);
    }
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }

 private:
  static FileStream* OpenLocked(const char* path) {
    // Shared for reading only, so a started program can still map it.
    HANDLE h;
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      h = wide.ok() ? w->CreateFileW(wide.get(), GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, 0)
                    : INVALID_HANDLE_VALUE;
    } else {
      h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    }
    if (h == INVALID_HANDLE_VALUE) return 0;
    // From here the descriptor owns the handle, and after _fdopen the stream owns both. So each
    // failure closes only the outermost owner, and one fclose later releases everything.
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
    // Copies at most the size of the field and always ends it with a zero.
    lstrcpynA(entry->name, data.cFileName, sizeof entry->name);
    SetKind(data.dwFileAttributes, entry);
  }
  // A name whose escapes do not fit is given as one no file has ("?"), so a
  // walk that deletes what it finds fails on it instead of on another file.
  static void Fill(const WIN32_FIND_DATAW& data, FoundEntry* entry) {
    if (!TextOfWide(data.cFileName, entry->name, sizeof entry->name)) lstrcpyA(entry->name, "?");
    SetKind(data.dwFileAttributes, entry);
  }
  static void SetKind(DWORD attributes, FoundEntry* entry) {
    // A junction or a link to a folder sets both flags, so a walk that looks at isFolder alone
    // would go on into the link's target.
    entry->isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry->isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }
};

}  // namespace

// The object is made at the first call and shared by later ones; callers must not delete it.
FileSystem* WindowsFiles() {
  // Never destroyed: global destructors that run at exit still use it.
  static WindowsFileSystem* files = new WindowsFileSystem;
  return files;
}
