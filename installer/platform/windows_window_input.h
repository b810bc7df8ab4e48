// Turning a dialog's input off and on while the installation runs, as a
// modal box does to its owner.
#pragma once
#include <windows.h>

// EnableWindow; when input comes back and no window of this thread is active
// (the window that had it was closed meanwhile), the dialog is made active.
void EnableWindowInput(HWND dialog, int enabled);

// Called by the dialog procedure with every message; leaves the message to
// it. At WM_ENABLE: a box owned by a dialog without input may hand it back
// as the box closes (Wine does); while the input is meant to be off, the
// dialog is disabled again. At WM_DESTROY the dialog is forgotten: its
// handle may be reused by a later window.
void TrackWindowInput(HWND dialog, UINT message, WPARAM wParam);
