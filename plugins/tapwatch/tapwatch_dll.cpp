// tapwatch.dll: the exported entry point, the hooked window procedure and the
// five user32 calls behind them. The DLL is linked without the C run-time,
// so nothing here may need it.
#include <windows.h>

#include "host_contract.h"
#include "key_commands.h"

static_assert(kDestroyMessage == WM_DESTROY && kKeyDownMessage == WM_KEYDOWN && kKeyUpMessage == WM_KEYUP,
              "message numbers");

extern "C" LRESULT CALLBACK KeyQueueWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

static intptr_t HookWindow(void* window) {
  return SetWindowLongA(static_cast<HWND>(window), GWL_WNDPROC, reinterpret_cast<LONG>(&KeyQueueWindowProc));
}

static void RestoreWindowProc(void* window, intptr_t proc) {
  SetWindowLongA(static_cast<HWND>(window), GWL_WNDPROC, static_cast<LONG>(proc));
}

static intptr_t CallSavedWindowProc(intptr_t proc, void* window, uint32_t message, uintptr_t wParam,
                                    intptr_t lParam) {
  return CallWindowProcA(reinterpret_cast<WNDPROC>(proc), static_cast<HWND>(window), message, wParam, lParam);
}

static intptr_t SendWindowMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return SendMessageA(static_cast<HWND>(window), message, wParam, lParam);
}

static int16_t AsyncKeyState(int32_t key) { return GetAsyncKeyState(key); }

static void* ForegroundWindow() { return GetForegroundWindow(); }

static intptr_t KeyQueueWindowProcAddress() { return reinterpret_cast<intptr_t>(&KeyQueueWindowProc); }

static const KeyWindowSystem WindowsKeys = {
    HookWindow,    RestoreWindowProc, CallSavedWindowProc,       SendWindowMessage,
    AsyncKeyState, ForegroundWindow,  KeyQueueWindowProcAddress,
};

extern "C" LRESULT CALLBACK KeyQueueWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return HandleKeyQueueMessage(WindowsKeys, window, message, wParam, lParam);
}

extern "C" int32_t DEXO_CDECL DexoPlugInMain(int32_t unused, void* window, const char* command, int32_t* answer,
                                             int32_t* secondAnswer) {
  return RunKeyCommand(WindowsKeys, window, command, answer, secondAnswer);
}
static const DexoPlugInMainFunction kEntryHasTheHostsType = &DexoPlugInMain;

// The loader's entry point in place of the run-time's: there is nothing to
// set up. Unloaded by FreeLibrary (reserved is null; at process end the
// window goes with the process), a hooked window gets its own procedure back.
extern "C" BOOL WINAPI TapwatchEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == NULL) UnhookWindow(WindowsKeys);
  return TRUE;
}
