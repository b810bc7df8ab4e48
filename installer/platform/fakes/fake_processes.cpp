/*
 * Stands in for the system's processes, folders and mutexes with plain fields that a test sets
 * beforehand and reads afterwards. Starts, waits and closed handles are only recorded, in order,
 * and handles are made-up numbers. The exits throw, so control never returns to their caller.
 */
#include "fake_processes.h"

#include <string.h>

// Returns the length without the zero byte. A buffer of 4 takes "abc" and gives 3; "abcd" gives 0
// and leaves out untouched.
static int CopyOut(const std::string& s, char* out, int size) {
  if ((int)s.size() >= size) return 0;
  memcpy(out, s.c_str(), s.size() + 1);
  return (int)s.size();
}

int FakeProcesses::GetModulePath(char* out, int size) { return CopyOut(modulePath, out, size); }
int FakeProcesses::GetWindowsFolder(char* out, int size) { return CopyOut(windowsFolder, out, size); }
int FakeProcesses::SetCurrentFolder(const char* path) {
  currentFolder = path;
  return 1;
}
void FakeProcesses::Pause(int) {
  // Counted before the callback, which therefore sees the number of the current pause.
  ++pauses;
  if (onPause) onPause(this);
}

int FakeProcesses::GetCurrentFolder(char* out, int size) { return CopyOut(currentFolder, out, size); }
int FakeProcesses::GetUserTempFolder(char* out, int size) { return CopyOut(userTempFolder, out, size); }
int FakeProcesses::GetUserProgramsFolder(char* out, int size) { return CopyOut(userProgramsFolder, out, size); }
// Eight characters and the zero byte, so today must be eight long.
void FakeProcesses::GetToday(char* out) { memcpy(out, today.c_str(), 9); }

int FakeProcesses::GetProgramVersion(char* out, int size) {
  if (programVersion.empty() || (int)programVersion.size() >= size) return 0;
  memcpy(out, programVersion.c_str(), programVersion.size() + 1);
  return (int)programVersion.size();
}
int FakeProcesses::StartProgramElevated(const char* program, const char* folder, void** process) {
  startedElevated.push_back(std::string(program) + "|" + (folder ? folder : ""));
  *process = (void*)(200 + startedElevated.size());
  return 1;
}

int FakeProcesses::StartProgram(const ProgramStart& s, StartedProgram* result) {
  // A refused start is not recorded and leaves result as it was.
  if (startFails || needsElevation) return 0;
  FakeStartedProgram p;
  p.application = s.application ? s.application : "";
  p.hasCommandLine = s.commandLine != 0;
  p.commandLine = s.commandLine ? s.commandLine : "";
  p.inheritHandles = s.inheritHandles;
  p.creationFlags = s.creationFlags;
  p.hasCurrentFolder = s.currentFolder != 0;
  p.currentFolder = s.currentFolder ? s.currentFolder : "";
  started.push_back(p);
  // The first start gets 102 and 103, the second 104 and 105.
  result->process = (void*)(100 + 2 * started.size());
  result->thread = (void*)(101 + 2 * started.size());
  return 1;
}

void FakeProcesses::WaitForProgram(void* process) { waitedFor.push_back(process); }
void FakeProcesses::CloseHandle(void* handle) { closed.push_back(handle); }
void FakeProcesses::ExitNow(int code) { throw FakeExit{code, false}; }
void FakeProcesses::ExitNormally(int code) { throw FakeExit{code, true}; }

int FakeProcesses::MutexExists(const char* name) { return mutexes.count(name) != 0; }
void* FakeProcesses::CreateNamedMutex(const char* name, int* existed) {
  *existed = mutexes.count(name) || mutexesMadeMeanwhile.count(name);
  mutexes.insert(name);
  mutexNames_.push_back(name);
  // The name's position counted from 1, so a handle is never null.
  return (void*)mutexNames_.size();
}
// Records the name but leaves it in mutexes, so MutexExists still finds it.
void FakeProcesses::ReleaseNamedMutex(void* mutex) {
  size_t i = (size_t)mutex;
  released.push_back(i >= 1 && i <= mutexNames_.size() ? mutexNames_[i - 1] : std::string("?"));
}
