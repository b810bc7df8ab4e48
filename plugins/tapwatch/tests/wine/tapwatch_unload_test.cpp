// tapwatch.dll freed while it hooks a window, at every moment a host may
// free it, and loaded again: each case in a child process (unload_host.exe),
// so that a return into the freed module crashes the child and is reported
// here with its exception code.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string OwnFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string own(path, n);
  return own.substr(0, own.find_last_of('\\') + 1);
}

// What the process that starts the host plants in it while it is suspended,
// before it ran any code: an address of its choosing in the mapping by the
// name earlier versions of the plug-in looked for.
enum class Plant { kNothing, kLowMemory, kSystemPage, kPageOfItsOwn };

// The page of the host it allocates for itself, filled with int3 after a
// zero word (an empty stub page of the earlier layout); 0 on failure.
DWORD PlantPage(HANDLE process) {
  void* page = VirtualAllocEx(process, nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
  if (page == nullptr) return 0;
  unsigned char bytes[4096];
  memset(bytes, 0xCC, sizeof bytes);
  memset(bytes, 0, 4);
  SIZE_T written = 0;
  if (!WriteProcessMemory(process, page, bytes, sizeof bytes, &written) || written != sizeof bytes) return 0;
  return reinterpret_cast<DWORD>(page);
}

// The mapping, which stays open (and so in place) until the host has ended.
HANDLE PlantMapping(const PROCESS_INFORMATION& host, Plant plant) {
  DWORD address = plant == Plant::kLowMemory ? 0x00010000 : plant == Plant::kSystemPage ? 0x7FFE0000 : PlantPage(host.hProcess);
  if (address == 0) return nullptr;
  char name[40];
  snprintf(name, sizeof name, "DexoTapwatchStubs.%08lX", host.dwProcessId);
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
  DWORD* stored = mapping ? static_cast<DWORD*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
  if (stored == nullptr) {
    if (mapping) CloseHandle(mapping);
    return nullptr;
  }
  *stored = address;
  UnmapViewOfFile(stored);
  return mapping;
}

// Runs the host on one scenario; its report, or the reason it failed.
::testing::AssertionResult HostRuns(const char* scenario, Plant plant = Plant::kNothing) {
  char folder[MAX_PATH];
  if (GetTempPathA(sizeof folder, folder) == 0) return ::testing::AssertionFailure() << "no temp folder";
  const std::string report = std::string(folder) + "tapwatch_unload_" + scenario + ".txt";
  DeleteFileA(report.c_str());
  std::string command = "\"" + OwnFolder() + "unload_host.exe\" \"" + report + "\" " + scenario;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &process))
    return ::testing::AssertionFailure() << "cannot start " << command;
  HANDLE mapping = nullptr;
  if (plant != Plant::kNothing && (mapping = PlantMapping(process, plant)) == nullptr) {
    TerminateProcess(process.hProcess, 98);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return ::testing::AssertionFailure() << "cannot plant the mapping";
  }
  ResumeThread(process.hThread);
  const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  if (mapping) CloseHandle(mapping);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  std::stringstream text;
  {
    std::ifstream file(report);
    text << file.rdbuf();
  }
  DeleteFileA(report.c_str());
  std::cout << text.str();
  if (waited != WAIT_OBJECT_0) return ::testing::AssertionFailure() << "the host hung\n" << text.str();
  if (code != 0)
    return ::testing::AssertionFailure() << "exit code 0x" << std::hex << code
                                         << " (0xc0000005: access violation, 0xc00000fd: stack overflow)\n"
                                         << text.str();
  return ::testing::AssertionSuccess();
}

TEST(TapwatchUnload, FreedAnywhereTheWindowGoesOnAndAReloadHooksItAgain) {
  for (const char* scenario : {"outside", "sent", "close", "destroy", "ncdestroy", "other", "over"})
    EXPECT_TRUE(HostRuns(scenario)) << scenario;
}

TEST(TapwatchUnload, ManyLoadsKeepAFewBytesEachAndStartNoThread) { EXPECT_TRUE(HostRuns("many")); }

// Earlier versions wrote their stub at the planted address and ran it there:
// an execute fault at 00010000, a write fault at 7FFE0000, and code that the
// other process could rewrite in its own page.
TEST(TapwatchUnload, AnAddressPlantedByAnotherProcessIsNeverUsed) {
  EXPECT_TRUE(HostRuns("planted", Plant::kLowMemory)) << "low memory";
  EXPECT_TRUE(HostRuns("planted", Plant::kSystemPage)) << "a system page";
  EXPECT_TRUE(HostRuns("planted", Plant::kPageOfItsOwn)) << "a page the planter can write";
}

TEST(TapwatchUnload, TwoCopiesHookingOnTwoThreadsAtOnceEachKeepTheirOwnWindow) { EXPECT_TRUE(HostRuns("threads")); }

}  // namespace
