// The progress window "IDD_KEIKA" for the Windows program.
#pragma once

// Registers the progress bar's window class and makes the real window the
// one every copy uses.
void UseWindowsProgressWindow();
