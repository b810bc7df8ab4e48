/*
 * Calls the three setters that bring the Windows windows and shell links into use.
 */
#include "windows_installation.h"

#include "windows_options_dialog.h"
#include "windows_progress_window.h"
#include "windows_shell_link.h"

void UseWindowsInstallation() {
  UseWindowsProgressWindow();
  UseWindowsOptionsDialog();
  UseWindowsShellLinks();
}
