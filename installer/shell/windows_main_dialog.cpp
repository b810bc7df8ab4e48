#include <windows.h>

#include "install_settings.h"
#include "installer_state.h"
#include "main_dialog.h"

static INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      MainDialogWindow = dialog;
      ReadInstallSettings();
      SetWindowTextA(dialog, InstallSettings.caption);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

int OpenMainDialog() {
  return (int)DialogBoxParamA((HINSTANCE)ModuleInstance, "IDD_INSTDLG", 0, MainDialogProc, 0);
}
