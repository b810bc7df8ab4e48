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
  // Puts the plug-in's window procedure in place of the window's: from then
  // on each message of the window goes to HandleKeyQueueMessage and then, as
  // that asks, on to the procedure replaced, which this returns (0 on
  // failure, the window left as it was).
  intptr_t (*hookWindow)(void* window);
  // 1 while the window's procedure is still the one hookWindow put in place,
  // 0 once another has been put over it (or the window is gone).
  int (*isHooked)(void* window);
  // SetWindowLong(window, GWL_WNDPROC, proc), A or W as hookWindow hooked it.
  void (*restoreWindowProc)(void* window, intptr_t proc);
  // The key is down when the top bit of the state is set.
  int16_t (*getAsyncKeyState)(int32_t key);
  void* (*getForegroundWindow)();
};
