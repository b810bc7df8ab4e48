// tapwatch.dll: the exported entry point, the handler behind the hooked
// window's procedure and the window-system calls behind them. The DLL is
// linked without the C run-time, so nothing here may need it.
#include <windows.h>

#include "host_contract.h"
#include "key_commands.h"
#include "window_proc_stub.h"

static_assert(kDestroyMessage == WM_DESTROY && kKeyDownMessage == WM_KEYDOWN && kKeyUpMessage == WM_KEYUP,
              "message numbers");
static_assert(kPassMessageOn == 0 && kSendMessageAgain == 1, "what the stub's handler returns");

// The stub this load put in place of the hooked window's procedure (see
// window_proc_stub.h); 0 before Init has hooked a window.
static WindowProcStub* Stub;

static LRESULT CALLBACK KeyQueueHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

static intptr_t HookWindow(void* window) {
  // A stub whose hook failed was put in no window: the next Init uses it
  // again, so that a host that keeps trying takes no memory for it.
  if (Stub == NULL) Stub = MakeWindowProcStub(KeyQueueHandler);
  if (Stub == NULL) return 0;
  // No message reaches the stub before it knows where to pass it on: the
  // window's messages run on this thread, and not within SetWindowLongA.
  const LONG replaced = SetWindowLongA(static_cast<HWND>(window), GWL_WNDPROC, StubWindowProc(Stub));
  SetStubNextProc(Stub, replaced);
  return replaced;
}

static int IsHooked(void* window) {
  return Stub != NULL && GetWindowLongA(static_cast<HWND>(window), GWL_WNDPROC) == StubWindowProc(Stub);
}

static void RestoreWindowProc(void* window, intptr_t proc) {
  SetWindowLongA(static_cast<HWND>(window), GWL_WNDPROC, static_cast<LONG>(proc));
}

static int16_t AsyncKeyState(int32_t key) { return GetAsyncKeyState(key); }

static void* ForegroundWindow() { return GetForegroundWindow(); }

static const KeyWindowSystem WindowsKeys = {
    HookWindow, IsHooked, RestoreWindowProc, AsyncKeyState, ForegroundWindow,
};

static LRESULT CALLBACK KeyQueueHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return HandleKeyQueueMessage(WindowsKeys, window, message, wParam, lParam);
}

extern "C" int32_t DEXO_CDECL DexoPlugInMain(int32_t unused, void* window, const char* command, int32_t* answer,
                                             int32_t* secondAnswer) {
  return RunKeyCommand(WindowsKeys, window, command, answer, secondAnswer);
}
static const DexoPlugInMainFunction kEntryHasTheHostsType = &DexoPlugInMain;

// The loader's entry point in place of the run-time's: there is nothing to
// set up. Unloaded by FreeLibrary (reserved is null; at process end the
// window goes with the process), a hooked window gets its own procedure
// back. Either way the stub stops calling into the module, which is about
// to go.
extern "C" BOOL WINAPI TapwatchEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason != DLL_PROCESS_DETACH) return TRUE;
  if (reserved == NULL) UnhookWindow(WindowsKeys);
  if (Stub != NULL) DetachStub(Stub);
  return TRUE;
}
