#include <windows.h>

#include "installer_state.h"
#include "main_dialog.h"
#include "main_dialog_logic.h"
#include "startup.h"
#include "title_bitmap.h"
#include "windows_installation.h"
#include "windows_platform.h"
#include "windows_wide.h"

// The process's global objects, built in this order before the entry point
// and destroyed in reverse at a normal end: the picture first, then the guard.
static InstanceGuard TheInstanceGuard;
TitleBitmap TheTitleBitmap;

// The copy runs from the temp folder, which every user may write, and the
// current folder is the disc's: neither may supply a DLL. The oldest systems
// the installer runs on have neither call, so both are looked up.
static void KeepDllSearchToTheSystemFolder() {
  typedef BOOL(WINAPI * SetDllDirectoryFn)(LPCSTR);
  typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
  const DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel) return;
  SetDllDirectoryFn setDllDirectory = (SetDllDirectoryFn)(void*)GetProcAddress(kernel, "SetDllDirectoryA");
  if (setDllDirectory) setDllDirectory("");
  SetDefaultDllDirectoriesFn setDefault =
      (SetDefaultDllDirectoriesFn)(void*)GetProcAddress(kernel, "SetDefaultDllDirectories");
  if (setDefault) setDefault(kSearchSystem32);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  KeepDllSearchToTheSystemFolder();
  UseWindowsPlatform();
  UseWindowsInstallation();
  ModuleInstance = instance;
  // The run-time library's own split of the command line follows other
  // rules; the argument is taken from the raw line. On the NT family the
  // line is the wide one, so a path of any name passes (a line of 32767
  // units holds at most four bytes each).
  static char line[32768 * kWideEscapeBytes];
  const char* commandLine = GetCommandLineA();
  if (const WideCalls* w = Wide()) {
    TextOfWide(w->GetCommandLineW(), line, sizeof line);
    commandLine = line;
  }
  return RunInstaller(ArgumentFromCommandLine(commandLine), &TheInstanceGuard, OpenMainDialog, RunListUninstaller);
}
