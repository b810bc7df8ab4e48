// Keys for another process's window: posted key messages, which reach the
// window's procedure whatever has the focus, and real key presses through
// the system's input, which also change what GetAsyncKeyState reports.
#pragma once
#include <windows.h>

namespace driver {

// WM_KEYDOWN then WM_KEYUP, posted.
void PostKey(HWND window, WORD key);
// Brings the window to the front; true once it is there.
bool BringToFront(HWND window);
// A real key press or release through SendInput, waited for until the key
// state follows.
bool SendKey(WORD key, bool up);
// The two halves of SendKey. whileWaiting, where given, runs between looks:
// a process whose own windows take the keys pumps its messages there.
bool SendKeyInput(WORD key, bool up);
bool WaitForKeyState(WORD key, bool up, void (*whileWaiting)() = 0);

}  // namespace driver
