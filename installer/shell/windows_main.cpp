#include <windows.h>

#include "installer_state.h"
#include "main_dialog.h"
#include "startup.h"
#include "title_bitmap.h"
#include "windows_installation.h"
#include "windows_platform.h"

// The process's global objects, built in this order before the entry point
// and destroyed in reverse at a normal end: the picture first, then the guard.
static InstanceGuard TheInstanceGuard;
TitleBitmap TheTitleBitmap;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  UseWindowsPlatform();
  UseWindowsInstallation();
  ModuleInstance = instance;
  // The run-time library's own split of the command line follows other
  // rules; the argument is taken from the raw line.
  return RunInstaller(ArgumentFromCommandLine(GetCommandLineA()), &TheInstanceGuard, OpenMainDialog);
}
