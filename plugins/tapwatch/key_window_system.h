// The window-system calls the key plug-in makes, so that its logic runs
// without Windows. Procedures and handles travel as plain integers and
// pointers; on 32-bit Windows they are the values the calls take and give.
#pragma once
#include <stdint.h>

// Message numbers the hooked window procedure looks at.
const uint32_t kDestroyMessage = 0x0002;  // WM_DESTROY
const uint32_t kKeyDownMessage = 0x0100;  // WM_KEYDOWN
const uint32_t kKeyUpMessage = 0x0101;    // WM_KEYUP

struct KeyWindowSystem {
  // SetWindowLongA(window, GWL_WNDPROC, KeyQueueWindowProc): the procedure
  // it replaced, 0 on failure.
  intptr_t (*hookWindow)(void* window);
  // SetWindowLongA(window, GWL_WNDPROC, proc).
  void (*restoreWindowProc)(void* window, intptr_t proc);
  intptr_t (*callWindowProc)(intptr_t proc, void* window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam);
  intptr_t (*sendMessage)(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  // The key is down when the top bit of the state is set.
  int16_t (*getAsyncKeyState)(int32_t key);
  void* (*getForegroundWindow)();
  // The address of the plug-in's own window procedure, the one hookWindow installs.
  intptr_t (*keyQueueWindowProc)();
};
