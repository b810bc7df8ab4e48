/*
 * Connects the options dialog's logic, which knows only the OptionsDialogView interface, to a real
 * Win32 dialog. Run opens the modal dialog and waits; the dialog procedure wraps the window handle
 * in a view and passes the start and the commands on to OpenOptionsDialog and
 * OptionsDialogCommand, which work on the controls through that view. The value given to EndDialog
 * comes back to Run, which returns 1 for 1 and 0 for anything else.
 */
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "installer_state.h"
#include "messages.h"
#include "options_dialog.h"
#include "resources.h"
#include "windows_options_dialog.h"
#include "windows_window_input.h"

namespace {

class WindowsOptionsDialogView : public OptionsDialogView {
 public:
  explicit WindowsOptionsDialogView(HWND dialog) : dialog_(dialog) {}
  WindowHandle Window() override { return dialog_; }
  WindowRect Rect() override {
    RECT r;
    GetWindowRect(dialog_, &r);
    return WindowRect{r.left, r.top, r.right, r.bottom};
  }
  int ScreenWidth() override { return GetSystemMetrics(SM_CXSCREEN); }
  int ScreenHeight() override { return GetSystemMetrics(SM_CYSCREEN); }
  void Move(int x, int y, int width, int height) override { MoveWindow(dialog_, x, y, width, height, FALSE); }
  void SetTitle(const char* text) override { SetWindowTextA(dialog_, text); }
  void SetItemText(int id, const char* text) override { SetDlgItemTextA(dialog_, id, text); }
  void GetItemText(int id, char* out, int size) override {
    // Leaves an empty string if the control cannot be read; size must be at least 1.
    out[0] = 0;
    GetDlgItemTextA(dialog_, id, out, size);
  }
  void ClearOptions() override { SendMessageA(GetDlgItem(dialog_, IDC_OPTIONS), CB_RESETCONTENT, 0, 0); }
  void AddOption(const char* text) override {
    SendMessageA(GetDlgItem(dialog_, IDC_OPTIONS), CB_ADDSTRING, 0, (LPARAM)text);
  }
  void SelectOption(int index) override { SendMessageA(GetDlgItem(dialog_, IDC_OPTIONS), CB_SETCURSEL, index, 0); }
  int SelectedOption() override { return (int)SendMessageA(GetDlgItem(dialog_, IDC_OPTIONS), CB_GETCURSEL, 0, 0); }
  void Repaint() override { UpdateWindow(dialog_); }
  // Returns 0 when the user cancels or the choice has no file system path. out needs room for
  // MAX_PATH bytes, as the shell call takes no size.
  int PickFolder(char* out) override {
    // The picker is a shell object; the component library is never
    // uninitialised, as for the shortcuts.
    CoInitialize(0);
    char displayName[MAX_PATH];
    BROWSEINFOA info = {};
    info.hwndOwner = dialog_;
    info.pidlRoot = 0;  // the desktop
    info.pszDisplayName = displayName;
    info.lpszTitle = kTitleFolderPicker;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
    LPITEMIDLIST picked = SHBrowseForFolderA(&info);
    if (!picked) return 0;
    int found = SHGetPathFromIDListA(picked, out) != 0;
    // The caller owns the returned item list, so it is freed whether or not it had a path.
    CoTaskMemFree(picked);
    return found;
  }
  void End(int result) override { EndDialog(dialog_, result); }
  void EnableInput(int enabled) override { EnableWindowInput(dialog_, enabled); }

 private:
  HWND dialog_;
};

INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // Made anew for each message, which loses nothing because the view holds only the handle.
  WindowsOptionsDialogView view(dialog);
  TrackWindowInput(dialog, message, wParam);
  switch (message) {
    case WM_INITDIALOG:
      OpenOptionsDialog(view);
      return TRUE;
    case WM_COMMAND:
      // The whole wParam: a click (notification 0) on the button.
      OptionsDialogCommand(view, (unsigned long)wParam);
      return TRUE;
    case WM_CLOSE:
      // A close while busy is dropped. It still returns TRUE, or the default handling would turn
      // it into a cancel command.
      if (!OptionsDialogBusy()) EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

class WindowsOptionsDialog : public OptionsDialog {
 public:
  int Run() override {
    INT_PTR result = DialogBoxParamA((HINSTANCE)ModuleInstance, "IDD_INSTSUBDLG", 0, OptionsDialogProc, 0);
    // -1: the dialog could not be made, so nothing was installed.
    return result == 1 ? 1 : 0;
  }
};

}  // namespace

void UseWindowsOptionsDialog() {
  static WindowsOptionsDialog* dialog = new WindowsOptionsDialog;
  UseOptionsDialog(dialog);
}
