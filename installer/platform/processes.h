// Processes, the module and the Windows folder, the named mutex.
#pragma once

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
};

Processes& System();
void UseSystem(Processes* system);
