// Turning a dialog's input off and on while the installation runs, as a
// modal box does to its owner.
#pragma once
#include <windows.h>

// EnableWindow; when input comes back and no window of this thread is active
// (the window that had it was closed meanwhile), the dialog is made active.
void EnableWindowInput(HWND dialog, int enabled);
