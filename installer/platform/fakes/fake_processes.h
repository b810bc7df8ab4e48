// Processes for native tests. The two exits throw FakeExit, which unwinds to
// the test the way the process would have ended there.
#pragma once
#include <set>
#include <string>
#include <vector>
#include "../processes.h"

struct FakeExit {
  int code;
  bool normal;  // ExitNormally (global destructors would run) or ExitNow
};

struct FakeStartedProgram {
  std::string application;
  bool hasCommandLine;
  std::string commandLine;
  int inheritHandles;
  unsigned creationFlags;
  bool hasCurrentFolder;
  std::string currentFolder;
};

class FakeProcesses : public Processes {
 public:
  std::string modulePath = "D:\\installer.exe";
  std::string windowsFolder = "C:\\WINDOWS";
  std::string currentFolder;
  bool startFails = false;
  std::vector<FakeStartedProgram> started;
  std::vector<void*> waitedFor;
  std::vector<void*> closed;
  std::set<std::string> mutexes;  // the kernel's named objects
  // Made by another process between this one's test and its creation.
  std::set<std::string> mutexesMadeMeanwhile;
  std::vector<std::string> released;
  int pauses = 0;
  // Called at every Pause: lets a test make the world change while a loop waits.
  void (*onPause)(FakeProcesses*) = 0;

  int GetModulePath(char* out, int size) override;
  int GetWindowsFolder(char* out, int size) override;
  int SetCurrentFolder(const char* path) override;
  void Pause(int milliseconds) override;
  int StartProgram(const ProgramStart& start, StartedProgram* result) override;
  void WaitForProgram(void* process) override;
  void CloseHandle(void* handle) override;
  void ExitNow(int code) override;
  void ExitNormally(int code) override;
  int MutexExists(const char* name) override;
  void* CreateNamedMutex(const char* name, int* existed) override;
  void ReleaseNamedMutex(void* mutex) override;

  bool windows2000OrLater = true;
  unsigned processId = 1234;
  std::string userTempFolder;      // "" when the system has none
  std::string userProgramsFolder;  // "" when the system has none
  std::string today = "20270102";
  std::set<std::string> othersFiles;  // paths (as given) of files another user owns
  int IsOwnFile(const char* path) override { return !othersFiles.count(path); }
  bool needsElevation = false;  // StartProgram fails as for a program that asks for rights
  std::vector<std::string> startedElevated;  // "program|folder"
  int IsWindows2000OrLater() override { return windows2000OrLater; }
  bool rightsMayRefuse = false;  // Windows 2000 or later where a folder's rights matter
  int RightsMayRefuse() override { return rightsMayRefuse; }
  unsigned ProcessId() override { return processId; }
  int GetCurrentFolder(char* out, int size) override;
  int GetUserTempFolder(char* out, int size) override;
  int GetUserProgramsFolder(char* out, int size) override;
  void GetToday(char* out) override;
  int StartNeedsElevation() override { return needsElevation; }
  int StartProgramElevated(const char* program, const char* folder, void** process) override;
  std::string programVersion;  // "" when the program has no version information
  int GetProgramVersion(char* out, int size) override;

 private:
  std::vector<std::string> mutexNames_;
};
