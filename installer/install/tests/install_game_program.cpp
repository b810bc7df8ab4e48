// The installation as the main dialog's Install button runs it, without the
// main dialog: install.txt from the current folder, the disc program's path
// as the argument. Exit code 10 + InstallGame's result; 0 after a fatal end.
#include <windows.h>

#include <stdio.h>

#include "install_game.h"
#include "install_settings.h"
#include "startup.h"
#include "installer_state.h"
#include "windows_installation.h"
#include "windows_platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  UseWindowsPlatform();
  UseWindowsInstallation();
  ModuleInstance = instance;
  snprintf(SourcePath, sizeof SourcePath, "%s", ArgumentFromCommandLine(GetCommandLineA()));
  ReadInstallSettings();
  snprintf(BrandKeyPath, sizeof BrandKeyPath, "software\\%s", InstallSettings.bland);
  snprintf(RecordKeyPath, sizeof RecordKeyPath, "software\\%s\\%s", InstallSettings.bland, InstallSettings.title);
  return 10 + InstallGame();
}
