// The minimal host of plugins.md, as built from the page, run with the real
// whirl.dll and tapwatch.dll: it must play its whirl (a second long), take
// a key through tapwatch.dll's hook of its window and end with exit code 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MinimalHost, PlaysItsWhirlTakesAKeyThroughTapwatchAndEnds) {
  std::string command = "\"" MINIMAL_HOST_EXE "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      << command;
  HWND window = nullptr;
  for (int i = 0; i < 1000 && window == nullptr; ++i) {
    if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) break;
    window = FindWindowA("DexoMinimalHost", nullptr);
  }
  EXPECT_NE(window, nullptr) << "the host's window never came";
  const DWORD start = GetTickCount();
  // A key posted now and again: the host takes it once tapwatch.dll hooks
  // its window, after the whirl.
  DWORD waited = WAIT_TIMEOUT;
  for (int i = 0; i < 300 && window != nullptr && waited == WAIT_TIMEOUT; ++i) {
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0x00390001);
    waited = WaitForSingleObject(process.hProcess, 100);
  }
  if (waited != WAIT_OBJECT_0) waited = WaitForSingleObject(process.hProcess, 1000);
  const DWORD elapsed = GetTickCount() - start;
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  DWORD code = 99;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the host did not end";
  EXPECT_EQ(code, 0u) << "1: a plug-in did not load; 0xc0000005: access violation";
  EXPECT_GE(elapsed, 900u) << "the whirl lasts a second";
}

}  // namespace
