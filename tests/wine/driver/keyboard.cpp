#include "keyboard.h"

namespace driver {

void PostKey(HWND window, WORD key) {
  const LPARAM scan = (LPARAM)MapVirtualKeyA(key, 0) << 16;
  PostMessageA(window, WM_KEYDOWN, key, scan | 1);
  PostMessageA(window, WM_KEYUP, key, scan | 1 | 0xC0000000);
}

bool BringToFront(HWND window) {
  for (int i = 0; i < 200 && GetForegroundWindow() != window; ++i) {
    SetForegroundWindow(window);
    Sleep(10);
  }
  return GetForegroundWindow() == window;
}

bool SendKey(WORD key, bool up) { return SendKeyInput(key, up) && WaitForKeyState(key, up); }

bool SendKeyInput(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return SendInput(1, &input, sizeof input) == 1;
}

bool WaitForKeyState(WORD key, bool up, void (*whileWaiting)()) {
  // The input goes round through the X server; on a loaded machine the key
  // state can take a while to follow.
  for (int i = 0; i < 400; ++i) {
    if (((GetAsyncKeyState(key) & 0x8000) != 0) != up) return true;
    if (whileWaiting) whileWaiting();
    Sleep(5);
  }
  return false;
}

}  // namespace driver
