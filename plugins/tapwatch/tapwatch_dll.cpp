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

// The functions for a Unicode window, looked up at run time: Windows 98 and
// ME lack some (and make every window an ANSI window).
typedef BOOL(WINAPI* IsWindowUnicodeFunction)(HWND);
typedef LONG(WINAPI* SetWindowLongFunction)(HWND, int, LONG);
typedef LONG(WINAPI* GetWindowLongFunction)(HWND, int);
struct WideFunctions {
  IsWindowUnicodeFunction isWindowUnicode;
  SetWindowLongFunction setWindowLong;
  GetWindowLongFunction getWindowLong;
  DWORD callWindowProc;
  DWORD sendMessage;
};

static void* Function(HMODULE module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

static bool LookUpWide(WideFunctions* w) {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  if (user32 == NULL) return false;
  w->isWindowUnicode = reinterpret_cast<IsWindowUnicodeFunction>(Function(user32, "IsWindowUnicode"));
  w->setWindowLong = reinterpret_cast<SetWindowLongFunction>(Function(user32, "SetWindowLongW"));
  w->getWindowLong = reinterpret_cast<GetWindowLongFunction>(Function(user32, "GetWindowLongW"));
  w->callWindowProc = reinterpret_cast<DWORD>(Function(user32, "CallWindowProcW"));
  w->sendMessage = reinterpret_cast<DWORD>(Function(user32, "SendMessageW"));
  return w->isWindowUnicode != NULL && w->setWindowLong != NULL && w->getWindowLong != NULL &&
         w->callWindowProc != 0 && w->sendMessage != 0;
}

// Hooked through the W functions: the window was a Unicode window, and it
// stays one, so that the texts its messages carry (WM_SETTEXT, WM_GETTEXT,
// WM_CHAR, ...) pass the hook as UTF-16 and not through the ANSI code page.
// Reading and putting back the procedure goes the same way.
static WideFunctions Wide;
static bool HookedWide;

static LONG WindowProcOf(HWND window) {
  return HookedWide ? Wide.getWindowLong(window, GWL_WNDPROC) : GetWindowLongA(window, GWL_WNDPROC);
}

static LONG SetWindowProc(HWND window, LONG proc) {
  return HookedWide ? Wide.setWindowLong(window, GWL_WNDPROC, proc) : SetWindowLongA(window, GWL_WNDPROC, proc);
}

static intptr_t HookWindow(void* window) {
  // A stub whose hook failed was put in no window: the next Init uses it
  // again, so that a host that keeps trying takes no memory for it.
  if (Stub == NULL) Stub = MakeWindowProcStub(KeyQueueHandler);
  if (Stub == NULL) return 0;
  HWND hwnd = static_cast<HWND>(window);
  HookedWide = LookUpWide(&Wide) && Wide.isWindowUnicode(hwnd);
  if (HookedWide) {
    SetStubPassOn(Stub, Wide.callWindowProc, Wide.sendMessage);
  } else {
    SetStubPassOn(Stub, reinterpret_cast<DWORD>(&CallWindowProcA), reinterpret_cast<DWORD>(&SendMessageA));
  }
  // No message reaches the stub before it knows where to pass it on: the
  // window's messages run on this thread, and not within SetWindowLong.
  const LONG replaced = SetWindowProc(hwnd, StubWindowProc(Stub));
  SetStubNextProc(Stub, replaced);
  return replaced;
}

static int IsHooked(void* window) {
  return Stub != NULL && WindowProcOf(static_cast<HWND>(window)) == StubWindowProc(Stub);
}

static void RestoreWindowProc(void* window, intptr_t proc) {
  SetWindowProc(static_cast<HWND>(window), static_cast<LONG>(proc));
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
