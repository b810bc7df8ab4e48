/*
 * Puts Win32 process, folder and mutex calls behind the Processes interface. Handles leave here as
 * void pointers: StartProgram hands over two and CreateNamedMutex one, and the caller gives each
 * back through CloseHandle when done.
 */
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "processes.h"

namespace {

class WindowsProcesses : public Processes {
 public:
  // A result equal to size means the path was cut short; 0 means failure.
  int GetModulePath(char* out, int size) override { return (int)GetModuleFileNameA(0, out, size); }
  // When the buffer is too small, the result is the size needed, so a result below size has to be
  // checked for.
  int GetWindowsFolder(char* out, int size) override { return (int)GetWindowsDirectoryA(out, size); }
  int SetCurrentFolder(const char* path) override { return SetCurrentDirectoryA(path) != 0; }
  void Pause(int milliseconds) override { Sleep(milliseconds); }
  int StartProgram(const ProgramStart& s, StartedProgram* started) override {
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    memset(&info, 0, sizeof info);
    // CreateProcessA may write into the command line, so it gets a copy.
    char line[32768];
    char* commandLine = 0;
    if (s.commandLine) {
      size_t n = strlen(s.commandLine);
      // At most 32,767 characters pass, which leaves room for the zero byte; a longer line is
      // refused rather than cut.
      if (n >= sizeof line) return 0;
      memcpy(line, s.commandLine, n + 1);
      commandLine = line;
    }
    if (!CreateProcessA(s.application, commandLine, 0, 0, s.inheritHandles, s.creationFlags, 0,
                        s.currentFolder, &startup, &info))
      return 0;
    started->process = info.hProcess;
    started->thread = info.hThread;
    return 1;
  }
  void WaitForProgram(void* process) override { WaitForSingleObject(process, INFINITE); }
  // Without the :: the method would call itself.
  void CloseHandle(void* handle) override { ::CloseHandle(handle); }
  // ExitProcess skips the program's atexit handlers and global destructors; exit, used below, runs
  // them.
  void ExitNow(int code) override { ExitProcess(code); }
  void ExitNormally(int code) override { exit(code); }
  int MutexExists(const char* name) override {
    HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    // Another user's mutex is there all the same.
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    ::CloseHandle(h);
    return 1;
  }
  void* CreateNamedMutex(const char* name, int* existed) override {
    SetLastError(0);  // not every system clears it when the mutex is new
    HANDLE h = CreateMutexA(0, FALSE, name);
    // Read at once, before another call can overwrite it. existed can be 1 with a null result: the
    // mutex is there but access to it was denied.
    DWORD error = GetLastError();
    *existed = h ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
    return h;
  }
  void ReleaseNamedMutex(void* mutex) override { ReleaseMutex(mutex); }
};

}  // namespace

Processes* WindowsSystem() {
  // Never destroyed: global destructors that run at exit still use it.
  static WindowsProcesses* system = new WindowsProcesses;
  return system;
}
