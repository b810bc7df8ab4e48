// The copy loop over the host's files: CopyFolder (with and without its 1 ms
// sleep per chunk) against a plain fread/fwrite copy with the same buffer,
// 256 MiB in 16 files, each in the same run.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "copy_buffer.h"
#include "fake_processes.h"
#include "file_system.h"
#include "fake_user_interface.h"
#include "folder_copy.h"
#include "install_log.h"
#include "installer_state.h"
#include "progress_window.h"
#include "temp_folder.h"

namespace {

const int kFiles = 16;
// Keep it a multiple of kCopyBufferSize: Prepare writes whole buffers only, so a remainder would
// be missing from the files yet counted in the bytes processed.
const int kFileSize = 16 * 1048576;

// Turns every backslash byte into a slash, so "/tmp/x\src\f0" opens "/tmp/x/src/f0". It works
// bytewise, which suits the ASCII names made here but not double-byte names with a 0x5C trail
// byte.
std::string Host(const char* path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Handed out cast to FolderSearch*; it holds the open DIR until FindClose closes and deletes both.
struct HostSearch {
  DIR* dir;
};

// The host's files in the shape of the Windows ones: stdio streams, one
// folder level of listing.
class HostFileSystem : public FileSystem {
 public:
  PathState TestPath(const char* path) override {
    return access(Host(path).c_str(), F_OK) == 0 ? kPathExists : kPathMissing;
  }
  FileStream* Open(const char* path, OpenMode mode) override {
    return (FileStream*)fopen(Host(path).c_str(), mode == kOpenRead ? "rb" : mode == kOpenWrite ? "wb" : "ab");
  }
  int Read(FileStream* s, void* buffer, int size) override {
    size_t n = fread(buffer, 1, size, (FILE*)s);
    // fread gives 0 at the end of the file and on an error alike; ferror tells them apart. Bytes
    // read before an error are returned first.
    return n == 0 && ferror((FILE*)s) ? -1 : (int)n;
  }
  int Write(FileStream* s, const void* data, int size) override {
    size_t n = fwrite(data, 1, size, (FILE*)s);
    // Flushed at each write, so that a full disk shows in this call's result and not first at
    // Close, which returns nothing.
    if (fflush((FILE*)s) != 0 && n == (size_t)size) n = 0;
    return (int)n;
  }
  void Close(FileStream* s) override { fclose((FILE*)s); }
  int CreateFolder(const char* path) override { return mkdir(Host(path).c_str(), 0777) == 0; }
  int SetNormalAttributes(const char*) override { return 1; }
  int CopyFileOver(const char*, const char*) override { return 0; }
  int DeleteFile(const char* path) override { return remove(Host(path).c_str()) == 0; }
  int RemoveFolder(const char* path) override { return rmdir(Host(path).c_str()) == 0; }
  int FileLength(const char* path, long* length) override {
    struct stat st;
    if (stat(Host(path).c_str(), &st) != 0) return 0;
    *length = (long)st.st_size;
    return 1;
  }
  FolderSearch* FindFirst(const char* pattern, FoundEntry* entry) override {
    std::string folder = Host(pattern);
    // The pattern must end in "*.*". Cutting those three characters keeps the slash before them,
    // so FindNext can append an entry's name directly.
    folder.resize(folder.size() - 3);  // "*.*"
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    HostSearch* s = new HostSearch{dir};
    // Set before the first FindNext, which builds its stat path from it. All searches share this
    // one string, so a second search begun before the first ends would misdirect the first one's
    // folder test.
    folder_ = folder;
    if (!FindNext((FolderSearch*)s, entry)) {
      FindClose((FolderSearch*)s);
      return 0;
    }
    return (FolderSearch*)s;
  }
  int FindNext(FolderSearch* search, FoundEntry* entry) override {
    // readdir also gives "." and "..", which are passed on as folders; the caller has to skip
    // them.
    dirent* d = readdir(((HostSearch*)search)->dir);
    if (!d) return 0;
    snprintf(entry->name, sizeof entry->name, "%s", d->d_name);
    struct stat st;
    entry->isLink = 0;
    entry->isFolder = stat((folder_ + d->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return 1;
  }
  void FindClose(FolderSearch* search) override {
    closedir(((HostSearch*)search)->dir);
    delete (HostSearch*)search;
  }
  void CloseAllStreams() override {}
  int FlushToDisk(FileStream* s) override { return fflush((FILE*)s) == 0; }
  int RenameFile(const char* from, const char* to) override {
    // POSIX rename replaces an existing target, so the access test comes first to make this one
    // fail instead.
    return access(Host(to).c_str(), F_OK) != 0 && rename(Host(from).c_str(), Host(to).c_str()) == 0;
  }
  int CanRenameFileOver() override { return 1; }
  int RenameFileOver(const char* from, const char* to) override {
    return rename(Host(from).c_str(), Host(to).c_str()) == 0;
  }
  int IsReparsePoint(const char*) override { return 0; }

 private:
  std::string folder_;
};

// The window's timer message at once, without a window.
class ImmediateWindow : public ProgressWindow, public ProgressSink {
 public:
  // One object is both window and sink, and its display methods are empty, so the timing holds the
  // copy loop without any drawing.
  int Run(const CopyRequest& request) override {
    ShowCopyRequest(*this, request);
    return CopyRequestedFile(*this, request);
  }
  void ShowPaths(const char*) override {}
  void SetPosition(int) override {}
  void Repaint() override {}
  WindowHandle Window() override { return 0; }
};

HostFileSystem g_files;
FakeProcesses g_system;
FakeUserInterface g_ui;
ImmediateWindow g_window;
std::string g_root;

void SleepOneMillisecond(FakeProcesses*) {
  timespec t = {0, 1000000};
  nanosleep(&t, 0);
}

void Prepare() {
  // Both benchmarks call this, since a filter may run either alone; a filled g_root marks the work
  // as done.
  if (!g_root.empty()) return;
  g_root = MakeTempFolder("dexo-copy-bench");
  mkdir((g_root + "/src").c_str(), 0777);
  // Written through the copy buffer, so the peak memory is the copy's own.
  for (int f = 0; f < kFiles; ++f) {
    FILE* out = fopen((g_root + "/src/f" + std::to_string(f)).c_str(), "wb");
    for (int chunk = 0; chunk < kFileSize / kCopyBufferSize; ++chunk) {
      // Differs by position, file and chunk: i = 3, f = 1, chunk = 2 gives 93 + 1 + 2 = 96.
      for (int i = 0; i < kCopyBufferSize; ++i) CopyBuffer[i] = (char)(i * 31 + f + chunk);
      fwrite(CopyBuffer, 1, kCopyBufferSize, out);
    }
    fclose(out);
  }
  UseFiles(&g_files);
  UseSystem(&g_system);
  UseUi(&g_ui);
  UseProgressWindow(&g_window);
  // Registered after g_root was constructed, so it runs before g_root is destroyed and can still
  // read the path.
  atexit([] { system(("rm -rf '" + g_root + "'").c_str()); });
}

void Clear(const std::string& folder) { system(("rm -rf '" + folder + "'").c_str()); }

void BM_CopyFolder(benchmark::State& state) {
  Prepare();
  g_system.onPause = state.range(0) ? SleepOneMillisecond : 0;
  std::string source = g_root + "\\src\\";
  std::string destination = g_root + "\\dst\\";
  // The log lies beside dst, not in it, so clearing the destination leaves it alone.
  snprintf(InstallLogPath, sizeof InstallLogPath, "%s\\instlog.txt", g_root.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    // Untimed, and needed so that each iteration makes new files instead of overwriting the last
    // one's.
    Clear(Host(destination.c_str()));
    CreateInstallLog(InstallLogPath);
    state.ResumeTiming();
    if (!CopyFolder(destination.c_str(), source.c_str())) state.SkipWithError("copy failed");
  }
  // Each iteration counts 16 * 16777216 = 268435456 bytes; the 64-bit cast keeps the product from
  // overflowing an int.
  state.SetBytesProcessed(state.iterations() * (int64_t)kFiles * kFileSize);
}
// Real time, because a sleeping thread uses almost no processor time and the cost of the pauses
// would otherwise vanish from the rate.
BENCHMARK(BM_CopyFolder)->Arg(1)->Arg(0)->ArgName("sleep")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same files with the same buffer and nothing else.
void BM_PlainStdioCopy(benchmark::State& state) {
  Prepare();
  std::string destination = g_root + "/plain/";
  for (auto _ : state) {
    state.PauseTiming();
    Clear(destination);
    mkdir(destination.c_str(), 0777);
    state.ResumeTiming();
    for (int f = 0; f < kFiles; ++f) {
      std::string name = "f" + std::to_string(f);
      FILE* in = fopen((g_root + "/src/" + name).c_str(), "rb");
      FILE* out = fopen((destination + name).c_str(), "wb");
      size_t n;
      while ((n = fread(CopyBuffer, 1, kCopyBufferSize, in)) > 0) fwrite(CopyBuffer, 1, n, out);
      fclose(in);
      // Closing stays inside the timed part, as it writes out what stdio still buffers.
      fclose(out);
    }
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)kFiles * kFileSize);
}
BENCHMARK(BM_PlainStdioCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
