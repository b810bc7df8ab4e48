// Files and folders as the installer's logic reaches them. Streams are byte
// streams; text mode is layered on top (text_file.h) in the same way on every
// platform.
#pragma once
#include <string.h>

struct FileStream;
struct FolderSearch;

struct FoundEntry {
  char name[260];
  int isFolder;
  int isLink;  // a reparse point (a junction or a link): what it names lies elsewhere
};

enum OpenMode {
  kOpenRead,    // "rb"
  kOpenWrite,   // "wb": created or emptied
  kOpenAppend,  // "ab": created when missing
  // "rb", and until it is closed no other process may write, rename or
  // delete the file: what was read is what a program started from it runs.
  kOpenReadLocked,
};

// The run-time library's existence test (access with mode 0).
enum PathState {
  kPathExists,
  kPathMissing,       // errno ENOENT
  kPathInaccessible,  // any other reason
};

class FileSystem {
 public:
  virtual ~FileSystem() {}
  virtual PathState TestPath(const char* path) = 0;
  virtual FileStream* Open(const char* path, OpenMode mode) = 0;  // 0 when it cannot be opened
  // Bytes read, 0 at the end of the file, -1 on a read error.
  virtual int Read(FileStream* stream, void* buffer, int size) = 0;
  // Bytes written; fewer than size when the disk is full.
  virtual int Write(FileStream* stream, const void* data, int size) = 0;
  virtual void Close(FileStream* stream) = 0;
  virtual int CreateFolder(const char* path) = 0;           // CreateDirectoryA, 1 on success
  virtual int SetNormalAttributes(const char* path) = 0;    // SetFileAttributesA(FILE_ATTRIBUTE_NORMAL)
  virtual int CopyFileOver(const char* from, const char* to) = 0;  // CopyFileA, overwriting
  // CopyFileA failing where to exists: a file made new, so no other
  // process's file is ever taken for this one's. 1 on success.
  virtual int CopyFileNew(const char* from, const char* to) = 0;
  virtual int DeleteFile(const char* path) = 0;    // the run-time library's remove, 1 on success
  virtual int RemoveFolder(const char* path) = 0;  // rmdir: only an empty folder, 1 on success
  // Opens the file read-only and takes its length; 0 when it cannot be opened.
  virtual int FileLength(const char* path, long* length) = 0;
  // FindFirstFileA / FindNextFileA / FindClose over a pattern such as
  // "D:\data\*.*". FindFirst returns 0 when nothing was found.
  virtual FolderSearch* FindFirst(const char* pattern, FoundEntry* entry) = 0;
  virtual int FindNext(FolderSearch* search, FoundEntry* entry) = 0;  // 0 when no more
  virtual void FindClose(FolderSearch* search) = 0;
  // Closes every stream of the process that is still open (_fcloseall).
  virtual void CloseAllStreams() = 0;
  // Makes what was written to the stream reach the disk (_commit), so that a
  // rename that follows never stands for data still in a cache. 1 on success.
  virtual int FlushToDisk(FileStream* stream) = 0;
  // MoveFileA: fails when to exists. 1 on success.
  virtual int RenameFile(const char* from, const char* to) = 0;
  // Whether RenameFileOver exists: Windows NT's MoveFileExA, which Windows
  // 95, 98 and Me lack.
  virtual int CanRenameFileOver() = 0;
  // MoveFileExA(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH): to is
  // replaced in one step, never missing in between. 1 on success.
  virtual int RenameFileOver(const char* from, const char* to) = 0;
  // The path itself (not what it names) is a reparse point: a symbolic link,
  // a junction or a mount point. 0 for a missing path, and always on
  // Windows 98, which has none.
  virtual int IsReparsePoint(const char* path) = 0;
  // MoveFileExA(MOVEFILE_DELAY_UNTIL_REBOOT): Windows NT deletes the file
  // at its next start, where this user may ask for it (an administrator).
  // 1 when asked for; 0 elsewhere.
  virtual int DeleteAtRestart(const char* path) { return 0; }
};

// The file system in use: the Windows one in the program, a fake in tests.
FileSystem& Files();
void UseFiles(FileSystem* files);

inline int PathExists(const char* path) { return Files().TestPath(path) == kPathExists; }
// "." and "..", which every folder listing holds.
inline int IsDotEntry(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

// Owns an open stream; a fatal end that unwinds (as in the tests) closes it.
class OpenStream {
 public:
  OpenStream(const char* path, OpenMode mode) : stream_(Files().Open(path, mode)) {}
  ~OpenStream() { Close(); }
  FileStream* get() const { return stream_; }
  void Close() {
    if (stream_) Files().Close(stream_);
    stream_ = 0;
  }

 private:
  FileStream* stream_;
};
