// Throughput of CopyFolder with the real progress window under Wine against
// CopyFileA of the same 16 files of 16 MiB, in one run, and the process's
// memory across the copy. Run by hand: scripts/wine-run.sh copy_throughput_wine.exe
#include <windows.h>
#include <psapi.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "copy_buffer.h"
#include "folder_copy.h"
#include "install_log.h"
#include "installer_state.h"
#include "processes.h"
#include "progress_window.h"
#include "windows_platform.h"
#include "windows_progress_window.h"

namespace {

const int kFiles = 16;
const int kFileSize = 16 * 1048576;
const int kRounds = 5;

// The real processes with the sleep per chunk left out, to see what it costs.
class NoPause : public Processes {
 public:
  // Keeps the pointer without owning it: the real object has to outlive this one.
  explicit NoPause(Processes* real) : real_(real) {}
  int GetModulePath(char* out, int size) override { return real_->GetModulePath(out, size); }
  int GetWindowsFolder(char* out, int size) override { return real_->GetWindowsFolder(out, size); }
  int SetCurrentFolder(const char* path) override { return real_->SetCurrentFolder(path); }
  // The one call not forwarded, so runs with and without this wrapper differ in the sleep alone.
  void Pause(int) override {}
  int StartProgram(const ProgramStart& s, StartedProgram* p) override { return real_->StartProgram(s, p); }
  void WaitForProgram(void* process) override { real_->WaitForProgram(process); }
  void CloseHandle(void* handle) override { real_->CloseHandle(handle); }
  void ExitNow(int code) override { real_->ExitNow(code); }
  void ExitNormally(int code) override { real_->ExitNormally(code); }
  int MutexExists(const char* name) override { return real_->MutexExists(name); }
  void* CreateNamedMutex(const char* name, int* existed) override { return real_->CreateNamedMutex(name, existed); }
  void ReleaseNamedMutex(void* mutex) override { real_->ReleaseNamedMutex(mutex); }

 private:
  Processes* real_;
};

double Now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  // The cast comes before the division to keep fractions: 15,000,000 ticks at 10,000,000 a second
  // give 1.5, not 1.
  return (double)t.QuadPart / f.QuadPart;
}

std::string Name(int f) { return "f" + std::to_string(f); }

// The folder name has to end in a backslash, as file names are appended directly. RemoveDirectoryA
// removes only an empty folder, so the files go first; a file that is not there just makes its own
// delete fail.
void RemoveCopies(const std::string& folder) {
  for (int f = 0; f < kFiles; ++f) DeleteFileA((folder + Name(f)).c_str());
  DeleteFileA((folder + "instlog.txt").c_str());
  RemoveDirectoryA(folder.c_str());
}

// The reference time. Creating the folder and removing the copies stay outside the clock, so only
// the 16 CopyFileA calls count.
double TimeCopyFileA() {
  CreateDirectoryA("C:\\bench\\ref\\", 0);
  double start = Now();
  for (int f = 0; f < kFiles; ++f)
    CopyFileA(("C:\\bench\\src\\" + Name(f)).c_str(), ("C:\\bench\\ref\\" + Name(f)).c_str(), FALSE);
  double seconds = Now() - start;
  RemoveCopies("C:\\bench\\ref\\");
  return seconds;
}

// Times the whole path: listing the folder, logging, and a progress window for each file. The
// destination is missing at the start, so its creation by CopyFolder is timed too. A failed copy
// is reported on stderr, but its time still enters the median.
double TimeCopyFolder() {
  snprintf(InstallLogPath, sizeof InstallLogPath, "C:\\bench\\instlog.txt");
  CreateInstallLog(InstallLogPath);
  double start = Now();
  int ok = CopyFolder("C:\\bench\\dst\\", "C:\\bench\\src\\");
  double seconds = Now() - start;
  if (!ok) fprintf(stderr, "copy failed\n");
  RemoveCopies("C:\\bench\\dst\\");
  return seconds;
}

// The work of the timer message alone, without a window around it.
class NullSink : public ProgressSink {
 public:
  void ShowPaths(const char*) override {}
  void SetPosition(int) override {}
  void Repaint() override {}
  WindowHandle Window() override { return 0; }
};

// Calls CopyRequestedFile directly, so listing, logging and windows drop out. What remains is
// opening, reading, writing and the pause, which depends on the Processes object in use at the
// time.
double TimeCopyLoop() {
  CreateDirectoryA("C:\\bench\\loop\\", 0);
  NullSink sink;
  double start = Now();
  for (int f = 0; f < kFiles; ++f) {
    // Named strings, because CopyRequest holds bare pointers; temporaries would be gone before the
    // copy reads them.
    std::string from = "C:\\bench\\src\\" + Name(f), to = "C:\\bench\\loop\\" + Name(f);
    CopyRequest request = {from.c_str(), to.c_str()};
    CopyRequestedFile(sink, request);
  }
  double seconds = Now() - start;
  RemoveCopies("C:\\bench\\loop\\");
  return seconds;
}

// 16 empty files: what each file's window costs apart from its bytes.
double TimeEmptyFiles() {
  CreateDirectoryA("C:\\bench\\empty", 0);
  // Creating and closing at once leaves a file of 0 bytes. These sources stay in place; only the
  // copies are removed after each round.
  for (int f = 0; f < kFiles; ++f) CloseHandle(CreateFileA(("C:\\bench\\empty\\" + Name(f)).c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS, 0, 0));
  snprintf(InstallLogPath, sizeof InstallLogPath, "C:\\bench\\instlog.txt");
  CreateInstallLog(InstallLogPath);
  double start = Now();
  // An empty file still goes once through the copy loop, so with the real Processes this time
  // includes one 1 ms pause per file.
  CopyFolder("C:\\bench\\dst\\", "C:\\bench\\empty\\");
  double seconds = Now() - start;
  RemoveCopies("C:\\bench\\dst\\");
  return seconds;
}

// Takes a copy, so sorting leaves the caller's order alone. Five rounds give index 2, the third
// smallest, so a single slow round does not shift the result. The vector must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double MiB(SIZE_T bytes) { return bytes / 1048576.0; }

}  // namespace

Processes* WindowsSystem();

int main() {
  // Taken before any setup, as the baseline for the memory lines printed at the end.
  PROCESS_MEMORY_COUNTERS start;
  memset(&start, 0, sizeof start);
  GetProcessMemoryInfo(GetCurrentProcess(), &start, sizeof start);
  UseWindowsPlatform();
  UseWindowsProgressWindow();
  ModuleInstance = GetModuleHandleA(0);
  CreateDirectoryA("C:\\bench", 0);
  CreateDirectoryA("C:\\bench\\src", 0);
  for (int f = 0; f < kFiles; ++f) {
    HANDLE h = CreateFileA(("C:\\bench\\src\\" + Name(f)).c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS, 0, 0);
    // As many whole chunks as fit, so the sizes printed below hold only if the buffer size divides
    // kFileSize.
    for (int chunk = 0; chunk < kFileSize / kCopyBufferSize; ++chunk) {
      for (int i = 0; i < kCopyBufferSize; ++i) CopyBuffer[i] = (char)(i * 31 + f + chunk);
      DWORD written;
      WriteFile(h, CopyBuffer, kCopyBufferSize, &written, 0);
    }
    CloseHandle(h);
  }
  // One of each first, so every timed round finds the same warm cache.
  TimeCopyFileA();
  TimeCopyFolder();

  // Peak values never fall, so this reading already includes the warm-up. A higher one later means
  // that the timed rounds needed more.
  PROCESS_MEMORY_COUNTERS before;
  memset(&before, 0, sizeof before);
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);

  // Lives until main returns, as UseSystem is given its address.
  NoPause noPause(WindowsSystem());
  std::vector<double> copyFile, folder, folderNoSleep, loop, loopNoSleep, empty;
  // Each round runs every variant once, so a slow spell of the machine touches them all instead of
  // one.
  for (int round = 0; round < kRounds; ++round) {
    copyFile.push_back(TimeCopyFileA());
    // Undoes the switch to noPause made by the round before. TimeCopyFileA above does not go
    // through Processes, so it may run under either.
    UseSystem(WindowsSystem());
    folder.push_back(TimeCopyFolder());
    loop.push_back(TimeCopyLoop());
    empty.push_back(TimeEmptyFiles());
    UseSystem(&noPause);
    folderNoSleep.push_back(TimeCopyFolder());
    loopNoSleep.push_back(TimeCopyLoop());
  }
  UseSystem(WindowsSystem());

  PROCESS_MEMORY_COUNTERS after;
  memset(&after, 0, sizeof after);
  GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);

  double total = MiB((SIZE_T)kFiles * kFileSize);
  double reference = Median(copyFile);
  printf("256 MiB in 16 files, median of %d rounds; ratio = CopyFileA time / time\n", kRounds);
  const struct {
    const char* what;
    double seconds;
  } rows[] = {
      {"CopyFileA", reference},
      {"CopyFolder, progress window", Median(folder)},
      {"CopyFolder, no 1 ms sleep", Median(folderNoSleep)},
      {"copy loop alone (timer message)", Median(loop)},
      {"copy loop alone, no 1 ms sleep", Median(loopNoSleep)},
  };
  // The ratio is a speed relative to CopyFileA: 0.50 means twice its time. At 256 MiB in all, 0.5
  // s gives 512 MiB/s.
  for (const auto& r : rows)
    printf("%-34s %7.1f ms %7.1f MiB/s  ratio %.2f\n", r.what, r.seconds * 1000, total / r.seconds,
           reference / r.seconds);
  printf("16 empty files through CopyFolder    %7.1f ms (%.1f ms a window)\n", Median(empty) * 1000,
         Median(empty) * 1000 / kFiles);
  // The loop medians are compared, not the folder ones, to keep window costs out. The + 1 is the
  // last pass of each file: after the full chunks a read returns 0 bytes, and it was preceded by a
  // pause too. With a 1 MiB buffer that would make 16 * 17 = 272.
  printf("1 ms sleep per chunk: %.1f ms per 256 MiB (%d chunks)\n", (Median(loop) - Median(loopNoSleep)) * 1000,
         kFiles * (kFileSize / kCopyBufferSize + 1));
  printf("private bytes peak: %.1f MiB at start, %.1f MiB before the timed copies, %.1f MiB after them\n",
         MiB(start.PeakPagefileUsage), MiB(before.PeakPagefileUsage), MiB(after.PeakPagefileUsage));
  printf("working set peak:   %.1f MiB before, %.1f MiB after\n", MiB(before.PeakWorkingSetSize),
         MiB(after.PeakWorkingSetSize));
  return 0;
}
