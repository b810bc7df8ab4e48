/*
 * Keeps a small table of dialogs meant to stay disabled; EnableWindowInput fills it, and
 * TrackWindowInput consults it to undo a re-enabling from elsewhere.
 */
#include "windows_window_input.h"

// The dialogs whose input is off: the main dialog and the options dialog.
static HWND g_inputOff[2];

static void ForgetWindowInput(HWND dialog) {
  for (HWND& w : g_inputOff)
    if (w == dialog) w = 0;
}

void EnableWindowInput(HWND dialog, int enabled) {
  // Forgotten first, so that disabling a dialog twice still takes one slot.
  ForgetWindowInput(dialog);
  if (!enabled) {
    for (HWND& w : g_inputOff)
      if (!w) {
        w = dialog;
        break;
      }
  }
  EnableWindow(dialog, enabled ? TRUE : FALSE);
  if (enabled && !GetActiveWindow()) SetActiveWindow(dialog);
}

void TrackWindowInput(HWND dialog, UINT message, WPARAM wParam) {
  if (message == WM_DESTROY) ForgetWindowInput(dialog);
  if (message != WM_ENABLE || !wParam) return;
  for (HWND w : g_inputOff)
    if (w == dialog) EnableWindow(dialog, FALSE);
}
