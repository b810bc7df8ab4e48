#include "windows_window_input.h"

void EnableWindowInput(HWND dialog, int enabled) {
  EnableWindow(dialog, enabled ? TRUE : FALSE);
  if (enabled && !GetActiveWindow()) SetActiveWindow(dialog);
}
