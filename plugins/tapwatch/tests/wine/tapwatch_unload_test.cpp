// tapwatch.dll freed while it hooks a window, at every moment a host may
// free it, and loaded again: each case in a child process (unload_host.exe),
// so that a return into the freed module crashes the child and is reported
// here with its exception code.
#include <windows.h>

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

// Runs the host on one scenario; its report, or the reason it failed.
::testing::AssertionResult HostRuns(const char* scenario) {
  char folder[MAX_PATH];
  if (GetTempPathA(sizeof folder, folder) == 0) return ::testing::AssertionFailure() << "no temp folder";
  const std::string report = std::string(folder) + "tapwatch_unload_" + scenario + ".txt";
  DeleteFileA(report.c_str());
  std::string command = "\"" + OwnFolder() + "unload_host.exe\" \"" + report + "\" " + scenario;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return ::testing::AssertionFailure() << "cannot start " << command;
  const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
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

}  // namespace
