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
//   planted       twice, with an address planted before this process ran
//                 under the name an earlier version trusted: the window's
//                 procedure is the plug-in's own all the same
//   threads       two copies of the DLL, each loaded, hooking its own
//                 window on its own thread at the same moment and freed,
//                 1000 times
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

bool Executable(DWORD protection) {
  return (protection & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// The bytes of committed private memory that may run code: where the
// plug-in keeps its window procedures.
SIZE_T ExecutableMemory() {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION m;
  for (const char* at = nullptr; VirtualQuery(at, &m, sizeof m) == sizeof m; at = (const char*)m.BaseAddress + m.RegionSize) {
    if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE && Executable(m.Protect)) total += m.RegionSize;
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

// What another process planted before this one ran: the address in the
// mapping by the name earlier versions of the plug-in trusted, and the
// bytes there (when there are any to read).
const void* planted = nullptr;
std::vector<unsigned char> plantedBytes;

void ReadPlanted() {
  char name[40];
  snprintf(name, sizeof name, "DexoTapwatchStubs.%08lX", GetCurrentProcessId());
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
  if (mapping == nullptr) return;
  const void* const* stored = static_cast<const void* const*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  if (stored != nullptr) planted = *stored;
  if (stored != nullptr) UnmapViewOfFile(stored);
  CloseHandle(mapping);
  MEMORY_BASIC_INFORMATION m;
  // The planter's own page is writable and executable (the system's shared
  // page, read-only, changes by itself).
  if (planted != nullptr && VirtualQuery(planted, &m, sizeof m) == sizeof m && m.State == MEM_COMMIT &&
      m.Protect == PAGE_EXECUTE_READWRITE) {
    const unsigned char* at = static_cast<const unsigned char*>(planted);
    plantedBytes.assign(at, at + 4096);
  }
}

bool WritableAndExecutable(DWORD protection) {
  return (protection & (PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// The procedure the window has is one the plug-in made: private memory
// that is not the planted page, read-and-execute and never writable, and
// no page of its allocation both writable and executable.
void CheckOwnStub(LONG stub, const char* when) {
  MEMORY_BASIC_INFORMATION m;
  const bool queried = VirtualQuery(reinterpret_cast<void*>(stub), &m, sizeof m) == sizeof m;
  const char* base = queried ? static_cast<const char*>(m.AllocationBase) : nullptr;
  fprintf(report, "%s: window procedure %08lX, planted %p, protection %lX\n", when, (unsigned long)stub, planted,
          queried ? (unsigned long)m.Protect : 0ul);
  Check(queried && m.State == MEM_COMMIT && m.Type == MEM_PRIVATE && m.Protect == PAGE_EXECUTE_READ,
        "the window procedure lies in private read-and-execute memory");
  Check(planted == nullptr || base != planted, "and not in the planted page");
  bool mixed = false;
  for (const char* at = base; queried && VirtualQuery(at, &m, sizeof m) == sizeof m && m.AllocationBase == base;
       at = static_cast<const char*>(m.BaseAddress) + m.RegionSize)
    mixed |= m.State == MEM_COMMIT && WritableAndExecutable(m.Protect);
  Check(!mixed, "no page of the plug-in's stubs is writable and executable");
  if (!plantedBytes.empty())
    Check(memcmp(planted, plantedBytes.data(), plantedBytes.size()) == 0, "the planted page is as it was");
}

// tapwatch.dll in a process where another planted an address for it to use.
int Planted(HWND window, LONG own) {
  fprintf(report, "planted address %p (%s)\n", planted, plantedBytes.empty() ? "nothing to read there" : "readable");
  for (int load = 0; load < 2; ++load) {
    if (!plugIn.Load()) {
      Check(false, "tapwatch.dll loaded");
      return 1;
    }
    Check(plugIn.Run("Init", window) == own, "Init hooks the window");
    CheckOwnStub(GetWindowLongA(window, GWL_WNDPROC), load == 0 ? "first load" : "second load");
    seen.clear();
    Check(PressKey(window, 'K'), "a key pressed reaches the window's own procedure through the plug-in");
    int keys = 0, others = 0;
    for (int32_t code; (code = plugIn.Run("Peek", window)) != 0;) ++(code == 'K' ? keys : others);
    Check(keys >= 1 && others == 0, "Peek gives the key pressed");
    Check(SendMessageA(window, kAnswerMessage, 0, 0) == 4321, "the window's own procedure answers");
    SendMessageA(window, kFreeMessage, 0, 0);
    Check(plugIn.freed != 0 && GetWindowLongA(window, GWL_WNDPROC) == own, "freed, the window has its own procedure");
  }
  DestroyWindow(window);
  return failures == 0 ? 0 : 1;
}

// Two copies of the plug-in, each loaded and hooking its own window on its
// own thread at the same moment, over and over.
struct Twin {
  std::string dll;
  char key;
  LRESULT answer;
  HWND window;
  int keysSeen;
  int failures;
  std::string firstFailure;
};
volatile LONG twinsArrived = 0;
const int kTwinRounds = 1000;

void TwinFailed(Twin* twin, bool held, const char* what, int round) {
  if (held) return;
  if (twin->failures++ == 0) twin->firstFailure = std::string(what) + " (round " + std::to_string(round) + ")";
}

LRESULT CALLBACK TwinWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Twin* twin = reinterpret_cast<Twin*>(GetWindowLongA(window, GWL_USERDATA));
  if (twin != nullptr && message == kAnswerMessage) return twin->answer;
  if (twin != nullptr && message == WM_KEYDOWN) twin->keysSeen += wParam == (WPARAM)twin->key ? 1 : 1000;
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI TwinThread(void* argument) {
  Twin* twin = static_cast<Twin*>(argument);
  twin->window = CreateWindowExA(0, "UnloadHostTwin", "twin", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
  TwinFailed(twin, twin->window != nullptr, "its window made", -1);
  SetWindowLongA(twin->window, GWL_USERDATA, reinterpret_cast<LONG>(twin));
  const LONG own = reinterpret_cast<LONG>(&TwinWindowProc);
  for (int round = 0; round < kTwinRounds; ++round) {
    InterlockedIncrement(&twinsArrived);
    while (twinsArrived < 2 * (round + 1)) Sleep(0);
    HMODULE module = LoadLibraryA(twin->dll.c_str());
    DexoPlugInMainFunction main = module ? reinterpret_cast<DexoPlugInMainFunction>(
                                               reinterpret_cast<void*>(GetProcAddress(module, "DexoPlugInMain")))
                                         : nullptr;
    TwinFailed(twin, main != nullptr, "loaded", round);
    if (main == nullptr) break;
    int32_t answer = 0, second = 0;
    const int32_t replaced = main(0, twin->window, "Init", &answer, &second);
    TwinFailed(twin, replaced == own, ("Init hooks its window, replacing " + std::to_string(replaced)).c_str(), round);
    const int keysBefore = twin->keysSeen;
    for (int k = 0; k < 3; ++k) SendMessageA(twin->window, WM_KEYDOWN, twin->key, 0);
    TwinFailed(twin, twin->keysSeen == keysBefore + 3, "its window's own procedure sees its keys", round);
    int mine = 0, others = 0;
    for (int32_t code; (code = main(0, twin->window, "Peek", &answer, &second)) != 0;) ++(code == twin->key ? mine : others);
    TwinFailed(twin, mine == 3 && others == 0, "its copy of the plug-in queued its keys", round);
    TwinFailed(twin, SendMessageA(twin->window, kAnswerMessage, 0, 0) == twin->answer, "its window answers", round);
    TwinFailed(twin, FreeLibrary(module) != 0, "freed", round);
    TwinFailed(twin, GetWindowLongA(twin->window, GWL_WNDPROC) == own, "its window has its own procedure back", round);
  }
  DestroyWindow(twin->window);
  return 0;
}

int TwoCopiesOnTwoThreads() {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  WNDCLASSA c = {};
  c.lpfnWndProc = TwinWindowProc;
  c.hInstance = GetModuleHandleA(nullptr);
  c.lpszClassName = "UnloadHostTwin";
  Check(RegisterClassA(&c) != 0, "the twins' window class registered");
  Twin twins[2];
  HANDLE threads[2];
  for (int k = 0; k < 2; ++k) {
    char name[MAX_PATH];
    snprintf(name, sizeof name, "%stapwatch_twin_%lu_%d.dll", folder, GetCurrentProcessId(), k);
    twins[k] = {name, static_cast<char>('P' + k), 1000 + k, nullptr, 0, 0, ""};
    Check(CopyFileA(DllPath().c_str(), name, FALSE) != 0, "a copy of tapwatch.dll made");
  }
  for (int k = 0; k < 2; ++k) threads[k] = CreateThread(nullptr, 0, TwinThread, &twins[k], 0, nullptr);
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  for (int k = 0; k < 2; ++k) {
    CloseHandle(threads[k]);
    fprintf(report, "copy %d: %d failures%s%s\n", k, twins[k].failures, twins[k].failures ? ", first: " : "",
            twins[k].firstFailure.c_str());
    Check(twins[k].failures == 0, "every round of the copy on its own thread");
    DeleteFileA(twins[k].dll.c_str());
  }
  return failures == 0 ? 0 : 1;
}

int RunHost() {
  if (scenario == "threads") return TwoCopiesOnTwoThreads();
  const LONG own = reinterpret_cast<LONG>(&OwnWindowProc);
  HWND window = MakeWindow("host");
  Check(window != nullptr, "host window created");
  Pump();
  if (scenario == "many") return Many(window, own);
  if (scenario == "planted") return Planted(window, own);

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
  ReadPlanted();
  const int code = RunHost();
  fclose(report);
  return code;
}
