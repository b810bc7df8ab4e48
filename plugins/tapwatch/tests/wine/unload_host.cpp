// A host that unloads tapwatch.dll while it is hooked and loads it again, run
// as a child process by tapwatch_unload_test: if the window is left pointing
// into the freed module, or the second load hooks its own procedure, this
// process crashes instead of the test. Writes what it found to the report
// file; exit code 0 when every check held.
//   unload_host REPORT-FILE
#include <windows.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "host_contract.h"

namespace {

const UINT kAnswerMessage = WM_USER + 1;  // the window's own procedure answers it with 4321
FILE* report = nullptr;
int failures = 0;
std::vector<std::string> seen;  // key messages the window's own procedure was given

void Check(bool held, const char* what) {
  fprintf(report, "%s: %s\n", held ? "ok" : "FAILED", what);
  if (!held) failures++;
}

LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP)
    seen.push_back(std::string(message == WM_KEYDOWN ? "down " : "up ") + static_cast<char>(wParam));
  if (message == kAnswerMessage) return 4321;
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow() {
  WNDCLASSA c = {};
  c.lpfnWndProc = OwnWindowProc;
  c.hInstance = GetModuleHandleA(nullptr);
  c.lpszClassName = "UnloadHostWindow";
  static ATOM registered = RegisterClassA(&c);
  (void)registered;
  return CreateWindowExA(0, "UnloadHostWindow", "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

std::string DllPath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string own(path, n);
  return own.substr(0, own.find_last_of('\\') + 1) + "tapwatch.dll";
}

struct PlugIn {
  HMODULE module = LoadLibraryA(DllPath().c_str());
  DexoPlugInMainFunction main = module ? reinterpret_cast<DexoPlugInMainFunction>(
                                             reinterpret_cast<void*>(GetProcAddress(module, "DexoPlugInMain")))
                                       : nullptr;
  int32_t Run(const char* command, HWND window) {
    int32_t answer = 0, second = 0;
    return main(0, window, command, &answer, &second);
  }
};

void Key(HWND window, UINT message, char key) { SendMessageA(window, message, key, 0); }

int RunHost() {
  const LONG own = reinterpret_cast<LONG>(&OwnWindowProc);
  HWND window = MakeWindow();
  Check(window != nullptr, "host window created");

  PlugIn first;
  if (first.main == nullptr) {
    Check(false, "tapwatch.dll loaded with DexoPlugInMain");
    return 1;
  }
  Check(first.Run("Init", window) == own, "Init hooks the window and returns its own procedure");
  const LONG plugInProc = GetWindowLongA(window, GWL_WNDPROC);
  Check(plugInProc != own, "the window's procedure is the plug-in's");
  Key(window, WM_KEYDOWN, 'A');
  Check(first.Run("Peek", window) == 'A', "Peek gives the key sent while hooked");
  const HMODULE firstBase = first.module;

  Check(FreeLibrary(first.module) != 0, "FreeLibrary");
  Check(GetModuleHandleA("tapwatch.dll") == nullptr, "the DLL is unloaded");
  Check(GetWindowLongA(window, GWL_WNDPROC) == own, "the window's own procedure is back");
  seen.clear();
  Key(window, WM_KEYDOWN, 'B');
  Key(window, WM_KEYUP, 'B');
  Check(SendMessageA(window, kAnswerMessage, 0, 0) == 4321, "the window goes on answering");
  Check(seen == std::vector<std::string>{"down B", "up B"}, "its own procedure sees the keys");

  PlugIn second;
  if (second.main == nullptr) {
    Check(false, "tapwatch.dll loaded again");
    return 1;
  }
  fprintf(report, "loaded again at %s address\n", second.module == firstBase ? "the same" : "another");
  if (second.module == firstBase) {
    // A window left with the plug-in's procedure, as an unload that could not
    // put the window's own back would leave it: Init must not save that.
    HWND stale = MakeWindow();
    SetWindowLongA(stale, GWL_WNDPROC, plugInProc);
    Check(second.Run("Init", stale) == 0, "Init on a window with the plug-in's own procedure saves nothing");
    Check(SendMessageA(stale, kAnswerMessage, 0, 0) == 0, "and a message to it returns instead of recursing");
    SetWindowLongA(stale, GWL_WNDPROC, own);
    DestroyWindow(stale);
  }
  Check(second.Run("Init", window) == own, "Init after the reload saves the window's own procedure");
  seen.clear();
  Key(window, WM_KEYDOWN, 'C');
  Key(window, WM_KEYDOWN, 'D');
  Key(window, WM_KEYUP, 'C');
  Check(seen == std::vector<std::string>{"down C", "down D", "up C"}, "the keys go on to the window's procedure");
  const int32_t downs[] = {second.Run("Peek", window), second.Run("Peek", window), second.Run("Peek", window)};
  Check(downs[0] == 'C' && downs[1] == 'D' && downs[2] == 0, "Peek gives the new key-downs in order, then 0");
  const int32_t ups[] = {second.Run("PeekU", window), second.Run("PeekU", window)};
  Check(ups[0] == 'C' && ups[1] == 0, "PeekU gives the new key-up, then 0");

  DestroyWindow(window);
  Check(FreeLibrary(second.module) != 0, "FreeLibrary after the window is gone");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (report = fopen(argv[1], "w")) == nullptr) return 2;
  // A crash ends the process at once with its exception code, no debugger.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  setvbuf(report, nullptr, _IONBF, 0);
  const int code = RunHost();
  fclose(report);
  return code;
}
