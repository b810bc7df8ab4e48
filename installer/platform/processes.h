// Processes, the module and the Windows folder, the named mutex.
#pragma once
#include <string.h>

struct ProgramStart {
  const char* application;
  const char* commandLine;   // 0: none
  int inheritHandles;
  unsigned creationFlags;
  const char* currentFolder;  // 0: inherited
};

struct StartedProgram {
  void* process;
  void* thread;
};

class Processes {
 public:
  virtual ~Processes() {}
  virtual int GetModulePath(char* out, int size) = 0;    // GetModuleFileNameA(0, ...), length
  virtual int GetWindowsFolder(char* out, int size) = 0;  // GetWindowsDirectoryA, length
  virtual int SetCurrentFolder(const char* path) = 0;    // SetCurrentDirectoryA
  virtual void Pause(int milliseconds) = 0;              // Sleep
  // CreateProcessA with a zeroed STARTUPINFO of its own size; 1 when created.
  virtual int StartProgram(const ProgramStart& start, StartedProgram* started) = 0;
  virtual void WaitForProgram(void* process) = 0;  // WaitForSingleObject, INFINITE
  virtual void CloseHandle(void* handle) = 0;
  // Ends at once: no exit handlers, no destructors of global objects.
  virtual void ExitNow(int code) = 0;
  // The run-time library's exit: exit handlers and global destructors run.
  virtual void ExitNormally(int code) = 0;
  // OpenMutexA, handle closed again; also 1 for a mutex this user may not open.
  virtual int MutexExists(const char* name) = 0;
  // CreateMutexA, no owner, no security attributes. existed: 1 when the
  // mutex was there already (ERROR_ALREADY_EXISTS, or another user's that
  // cannot be opened); the handle, if any, is then the caller's to close.
  virtual void* CreateNamedMutex(const char* name, int* existed) = 0;
  virtual void ReleaseNamedMutex(void* mutex) = 0;       // ReleaseMutex

  // What today's Windows adds. The defaults are those of a world without it
  // (the checking world of disccheck): Windows 2000 or later, no user
  // folders, nothing that asks for administrator rights.
  // 1 on the NT family (GetVersion's high bit clear) from Windows 2000 on.
  virtual int IsWindows2000OrLater() { return 1; }
  // 1 where a folder's rights may refuse this process what the file system
  // allows (Windows 2000 and later); 0 in a world without rights.
  virtual int RightsMayRefuse() { return 0; }
  virtual unsigned ProcessId() { return 0; }  // GetCurrentProcessId
  // GetCurrentDirectoryA; its length, 0 when unknown.
  virtual int GetCurrentFolder(char* out, int size) { return 0; }
  // GetTempPathA: the user's temp folder, ending in a backslash; its length, 0 when none.
  virtual int GetUserTempFolder(char* out, int size) { return 0; }
  // The per-user programs folder (FOLDERID_UserProgramFiles on Windows 7 and
  // later, else the local application-data folder's "Programs"), ending in
  // a backslash; its length, 0 when the system has none.
  virtual int GetUserProgramsFolder(char* out, int size) { return 0; }
  // Today's local date as "YYYYMMDD" (9 bytes with the zero byte).
  virtual void GetToday(char* out) { memcpy(out, "20000101", 9); }
  // 1 when the last StartProgram failed because the program needs
  // administrator rights (ERROR_ELEVATION_REQUIRED).
  virtual int StartNeedsElevation() { return 0; }
  // ShellExecuteExA of program in folder, for which Windows asks the user's
  // consent; 1 with its process handle (the caller's to close) in *process.
  virtual int StartProgramElevated(const char* program, const char* folder, void** process) { return 0; }
  // This program's own ProductVersion (its version information) in the
  // system's code page; its length, 0 when it has none.
  virtual int GetProgramVersion(char* out, int size) { return 0; }
  // 1 when the file's owner is this process's user, or the owner this
  // process gives what it makes (the administrators' group, for an
  // administrator of Windows XP); 1 also where files have no owner (Windows
  // 98 and ME), 0 when the owner cannot be read.
  virtual int IsOwnFile(const char* path) { return 1; }
};

Processes& System();
void UseSystem(Processes* system);
