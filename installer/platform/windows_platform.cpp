/*
 * Connects the file, process, message and registry interfaces to Windows, so it must run before
 * their first use.
 */
#include "windows_platform.h"

#include "file_system.h"
#include "processes.h"
#include "store.h"
#include "user_interface.h"

FileSystem* WindowsFiles();
Processes* WindowsSystem();
Store* WindowsRegistry();
UserInterface* WindowsUi();

void UseWindowsPlatform() {
  UseFiles(WindowsFiles());
  UseSystem(WindowsSystem());
  UseUi(WindowsUi());
  UseStore(WindowsRegistry());
}
