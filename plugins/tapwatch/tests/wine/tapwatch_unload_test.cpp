// tapwatch.dll unloaded while it hooks a window and loaded again, in a child
// process (unload_host.exe), so that a window left pointing into the freed
// module crashes the child and is reported here.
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

TEST(TapwatchUnload, HostWindowGoesOnAfterFreeLibraryAndAReloadHooksItAgain) {
  char folder[MAX_PATH];
  ASSERT_NE(GetTempPathA(sizeof folder, folder), 0u);
  const std::string report = std::string(folder) + "tapwatch_unload_report.txt";
  DeleteFileA(report.c_str());
  std::string command = "\"" + OwnFolder() + "unload_host.exe\" \"" + report + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      << command;
  const DWORD waited = WaitForSingleObject(process.hProcess, 30000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);

  std::ifstream file(report);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the host hung\n" << text.str();
  EXPECT_EQ(code, 0u) << "exit code 0x" << std::hex << code << " (0xc00000fd: stack overflow, 0xc0000005: access "
                      << "violation)\n" << text.str();
  EXPECT_NE(text.str().find("ok: PeekU gives the new key-up"), std::string::npos) << text.str();
  std::cout << text.str();
}

}  // namespace
