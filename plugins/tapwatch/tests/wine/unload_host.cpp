// A host that frees tapwatch.dll while it hooks a window, at the moment a
// scenario names, then loads and hooks it again; run as a child process by
// tapwatch_unload_test, so that a return into freed code crashes this
// process instead of the test. Writes what it found to the report file;
// exit code 0 when every check held.
//   unload_host REPORT-FILE SCENARIO
// Scenarios, where FreeLibrary is called:
//   outside       outside any message
//   sent          in a message sent to the hooked window
//   close         in a WM_CLOSE posted to it and dispatched by the loop
//   destroy       in its WM_DESTROY
//   ncdestroy     in its WM_NCDESTROY
//   other         in a message of another window
//   over          in a sent message, while a procedure put over the
//                 plug-in's after Init calls on to it
//   many          300 times over, each in a sent message: the memory the
//                 plug-in keeps and the threads of the process (and before
//                 that, 300 Init calls that cannot hook)
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "host_contract.h"
#include "keyboard.h"

namespace {

const UINT kAnswerMessage = WM_USER + 1;  // the window's own procedure answers it with 4321
const UINT kFreeMessage = WM_USER + 2;    // frees the plug-in
FILE* report = nullptr;
int failures = 0;
std::string scenario;
std::vector<std::string> seen;  // key messages the window's own procedure was given
LONG procAtDestroy = 0;

void Check(bool held, const char* what) {
  fprintf(report, "%s: %s\n", held ? "ok" : "FAILED", what);
  if (!held) failures++;
}

std::string DllPath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string own(path, n);
  return own.substr(0, own.find_last_of('\\') + 1) + "tapwatch.dll";
}

struct PlugIn {
  HMODULE module = nullptr;
  DexoPlugInMainFunction main = nullptr;
  int freed = 0;  // FreeLibrary's result

  bool Load() {
    module = LoadLibraryA(DllPath().c_str());
    main = module ? reinterpret_cast<DexoPlugInMainFunction>(
                        reinterpret_cast<void*>(GetProcAddress(module, "DexoPlugInMain")))
                  : nullptr;
    freed = 0;
    return main != nullptr;
  }
  int32_t Run(const char* command, HWND window) {
    int32_t answer = 0, second = 0;
    return main(0, window, command, &answer, &second);
  }
  void Free() {
    if (module == nullptr) return;
    freed = FreeLibrary(module);
    module = nullptr;
    main = nullptr;
  }
};
PlugIn plugIn;

LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      seen.push_back(std::string(message == WM_KEYDOWN ? "down " : "up ") + static_cast<char>(wParam));
      break;
    case kAnswerMessage:
      return 4321;
    case kFreeMessage:
      plugIn.Free();
      return 1;
    case WM_CLOSE:
      if (scenario == "close") plugIn.Free();
      return 0;  // the window stays
    case WM_DESTROY:
      procAtDestroy = GetWindowLongA(window, GWL_WNDPROC);
      if (scenario == "destroy") plugIn.Free();
      break;
    case WM_NCDESTROY:
      if (scenario == "ncdestroy") plugIn.Free();
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A procedure put over the plug-in's after Init, as another subclasser would.
LONG underOver = 0;
int overSaw = 0;
LRESULT CALLBACK OverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAnswerMessage) ++overSaw;
  return CallWindowProcA(reinterpret_cast<WNDPROC>(underOver), window, message, wParam, lParam);
}

HWND MakeWindow(const char* title) {
  WNDCLASSA c = {};
  c.lpfnWndProc = OwnWindowProc;
  c.hInstance = GetModuleHandleA(nullptr);
  c.lpszClassName = "UnloadHostWindow";
  static ATOM registered = RegisterClassA(&c);
  (void)registered;
  return CreateWindowExA(0, "UnloadHostWindow", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// A real key press and release through the system's input, until the
// window's own procedure has seen it (the focus can come late under Wine).
bool PressKey(HWND window, char key) {
  const std::string down = std::string("down ") + key;
  for (int tries = 0; tries < 10; ++tries) {
    if (GetForegroundWindow() != window) driver::BringToFront(window);
    SetFocus(window);
    if (!driver::SendKeyInput(key, false)) return false;
    driver::WaitForKeyState(key, false, Pump);
    driver::SendKeyInput(key, true);
    driver::WaitForKeyState(key, true, Pump);
    for (int i = 0; i < 20; ++i) {
      Pump();
      for (const std::string& s : seen)
        if (s == down) return true;
      Sleep(5);
    }
  }
  return false;
}

// The bytes of committed private memory that may run code: where the
// plug-in keeps its window procedures.
SIZE_T ExecutableMemory() {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION m;
  for (const char* at = nullptr; VirtualQuery(at, &m, sizeof m) == sizeof m; at = (const char*)m.BaseAddress + m.RegionSize) {
    if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE && m.Protect == PAGE_EXECUTE_READWRITE) total += m.RegionSize;
    if ((const char*)m.BaseAddress + m.RegionSize < at) break;
  }
  return total;
}

int Threads() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 t;
  t.dwSize = sizeof t;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &t); more; more = Thread32Next(snapshot, &t))
    count += t.th32OwnerProcessID == GetCurrentProcessId();
  CloseHandle(snapshot);
  return count;
}

bool Unloaded() { return GetModuleHandleA("tapwatch.dll") == nullptr; }

int Many(HWND window, LONG own) {
  // Init on no window fails and is tried again: that takes no memory each time.
  if (!plugIn.Load()) {
    Check(false, "tapwatch.dll loaded with DexoPlugInMain");
    return 1;
  }
  const SIZE_T memoryBeforeTries = ExecutableMemory();
  int refused = 0;
  for (int i = 0; i < 300; ++i) refused += plugIn.Run("Init", nullptr) == 0;
  Check(refused == 300 && ExecutableMemory() - memoryBeforeTries <= 4096,
        "300 failed Init calls take at most the one page");
  Check(plugIn.Run("Init", window) == own, "and a later Init hooks the window");
  SendMessageA(window, kFreeMessage, 0, 0);
  Check(plugIn.freed != 0 && GetWindowLongA(window, GWL_WNDPROC) == own, "freed, the window has its own procedure");

  const SIZE_T memoryBefore = ExecutableMemory();
  const int threadsBefore = Threads();
  const int kLoads = 300;
  int hooked = 0, freed = 0, restored = 0;
  for (int i = 0; i < kLoads; ++i) {
    if (!plugIn.Load()) break;
    hooked += plugIn.Run("Init", window) == own;
    SendMessageA(window, WM_KEYDOWN, 'M', 0);
    SendMessageA(window, kFreeMessage, 0, 0);
    freed += plugIn.freed != 0 && Unloaded();
    restored += GetWindowLongA(window, GWL_WNDPROC) == own;
  }
  const SIZE_T grown = ExecutableMemory() - memoryBefore;
  fprintf(report, "%d loads: executable memory grew by %lu bytes, %d threads before, %d after\n", kLoads,
          (unsigned long)grown, threadsBefore, Threads());
  Check(hooked == kLoads && freed == kLoads && restored == kLoads, "every load hooked, freed and gave the window back");
  Check(grown <= 100u * kLoads, "at most 100 bytes of executable memory a load");
  Check(Threads() == threadsBefore, "no thread started");
  Check(SendMessageA(window, kAnswerMessage, 0, 0) == 4321, "the window's own procedure answers");
  DestroyWindow(window);
  return failures == 0 ? 0 : 1;
}

int RunHost() {
  const LONG own = reinterpret_cast<LONG>(&OwnWindowProc);
  HWND window = MakeWindow("host");
  Check(window != nullptr, "host window created");
  Pump();
  if (scenario == "many") return Many(window, own);

  if (!plugIn.Load()) {
    Check(false, "tapwatch.dll loaded with DexoPlugInMain");
    return 1;
  }
  Check(plugIn.Run("Init", window) == own, "Init hooks the window and returns its own procedure");
  const LONG stub = GetWindowLongA(window, GWL_WNDPROC);
  Check(stub != own, "the window's procedure is the plug-in's");
  SendMessageA(window, WM_KEYDOWN, 'A', 0);
  Check(plugIn.Run("Peek", window) == 'A', "Peek gives the key sent while hooked");
  Check(SendMessageA(window, kAnswerMessage, 0, 0) == 4321, "hooked, the window's own procedure answers");

  if (scenario == "over") {
    underOver = SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG>(&OverWindowProc));
    Check(underOver == stub, "a procedure is put over the plug-in's");
  }

  HWND other = nullptr;
  if (scenario == "outside") {
    plugIn.Free();
  } else if (scenario == "sent" || scenario == "over") {
    SendMessageA(window, kFreeMessage, 0, 0);
  } else if (scenario == "close") {
    PostMessageA(window, WM_CLOSE, 0, 0);
    MSG msg;
    while (plugIn.module != nullptr && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  } else if (scenario == "destroy" || scenario == "ncdestroy") {
    DestroyWindow(window);
    Check(procAtDestroy == own, "the window's own procedure is back when it gets WM_DESTROY");
    window = MakeWindow("next host");
    Pump();
  } else if (scenario == "other") {
    other = MakeWindow("other");
    SendMessageA(other, kFreeMessage, 0, 0);
  } else {
    Check(false, "a known scenario");
    return 2;
  }
  Check(plugIn.freed != 0, "FreeLibrary");
  Check(Unloaded(), "the DLL is unloaded");
  if (scenario == "over") {
    Check(GetWindowLongA(window, GWL_WNDPROC) == reinterpret_cast<LONG>(&OverWindowProc),
          "the procedure put over the plug-in's stays in place");
    overSaw = 0;
    Check(SendMessageA(window, kAnswerMessage, 0, 0) == 4321 && overSaw == 1,
          "it and the window's own procedure still get the messages");
    SetWindowLongA(window, GWL_WNDPROC, underOver);  // it takes itself out, as it found the chain
  } else {
    Check(GetWindowLongA(window, GWL_WNDPROC) == own, "the window's own procedure is in place");
  }
  Check(SendMessageA(window, kAnswerMessage, 0, 0) == 4321, "the window's own procedure answers");
  seen.clear();
  Check(PressKey(window, 'B'), "a key pressed reaches the window's own procedure");

  if (!plugIn.Load()) {
    Check(false, "tapwatch.dll loaded again");
    return 1;
  }
  const LONG replaced = plugIn.Run("Init", window);
  Check(scenario == "over" ? replaced == underOver : replaced == own,
        "Init after the reload hooks the window and returns the procedure it replaced");
  Check(GetWindowLongA(window, GWL_WNDPROC) != replaced, "the window's procedure is the plug-in's again");
  seen.clear();
  Check(PressKey(window, 'C'), "a key pressed reaches the window's own procedure through the plug-in");
  int downs = 0, ups = 0, others = 0;
  for (int32_t code; (code = plugIn.Run("Peek", window)) != 0;) ++(code == 'C' ? downs : others);
  for (int32_t code; (code = plugIn.Run("PeekU", window)) != 0;) ++(code == 'C' ? ups : others);
  Check(downs >= 1 && ups >= 1 && others == 0, "Peek and PeekU give the key pressed, and nothing else");
  Check(SendMessageA(window, kAnswerMessage, 0, 0) == 4321, "the window's own procedure answers through the plug-in");

  DestroyWindow(window);
  if (other) DestroyWindow(other);
  plugIn.Free();
  Check(plugIn.freed != 0 && Unloaded(), "FreeLibrary after the window is gone");
  return failures == 0 ? 0 : 1;
}

// A crash ends the process at once with its exception code: no box, and no
// debugger that Wine would start and that would wait.
LONG WINAPI EndOnFault(EXCEPTION_POINTERS* fault) {
  TerminateProcess(GetCurrentProcess(), fault->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (report = fopen(argv[1], "w")) == nullptr) return 2;
  scenario = argv[2];
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(EndOnFault);
  setvbuf(report, nullptr, _IONBF, 0);
  fprintf(report, "scenario %s\n", scenario.c_str());
  const int code = RunHost();
  fclose(report);
  return code;
}
