/*
 * Runs the install options dialog on a real Win32 dialog box. Run blocks in the modal call;
 * Windows then calls the dialog procedure, which wraps the window in a fresh view for each message
 * and hands it to OpenOptionsDialog or OptionsDialogCommand. The view keeps nothing but the window
 * handle, so whatever must last between messages lives in the controls or elsewhere. Where Wide()
 * gives a table of wide calls, text goes through them, otherwise through the ANSI ones.
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "installer_state.h"
#include "messages.h"
#include "options_dialog.h"
#include "resources.h"
#include "user_interface.h"
#include "windows_options_dialog.h"
#include "windows_dialog_font.h"
#include "windows_wide.h"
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
  void SetTitle(const char* text) override {
    // The temporary WideText lives until the end of the whole call statement, so the pointer from
    // get() holds for as long as the call needs it.
    if (const WideCalls* w = Wide()) {
      w->SetWindowTextW(dialog_, WideText(text, 1).get());
    } else {
      SetWindowTextA(dialog_, text);
    }
  }
  void SetItemText(int id, const char* text) override {
    if (const WideCalls* w = Wide()) {
      w->SetDlgItemTextW(dialog_, id, WideText(text, 1).get());
    } else {
      SetDlgItemTextA(dialog_, id, text);
    }
  }
  void GetItemText(int id, char* out, int size) override {
    // Leaves an empty string if the call below writes nothing; out must have room for at least one
    // byte.
    out[0] = 0;
    if (const WideCalls* w = Wide()) {
      // Read whole, so that a text too long is refused as such, never cut
      // into another folder's name.
      WCHAR wide[4 * MAX_PATH];
      wide[0] = 0;
      w->GetDlgItemTextW(dialog_, id, wide, 4 * MAX_PATH);
      CutTextOfWide(wide, out, size);
    } else {
      GetDlgItemTextA(dialog_, id, out, size);
    }
  }
  void ClearOptions() override { SendMessageA(GetDlgItem(dialog_, IDC_OPTIONS), CB_RESETCONTENT, 0, 0); }
  void AddOption(const char* text) override {
    if (const WideCalls* w = Wide()) {
      WideText wide(text, 1);
      // The message carries a bare pointer, so the converted text is a named local that outlives
      // the send.
      w->SendMessageW(GetDlgItem(dialog_, IDC_OPTIONS), CB_ADDSTRING, 0, (LPARAM)wide.get());
    } else {
      SendMessageA(GetDlgItem(dialog_, IDC_OPTIONS), CB_ADDSTRING, 0, (LPARAM)text);
    }
  }
  void SelectOption(int index) override { SendMessageA(GetDlgItem(dialog_, IDC_OPTIONS), CB_SETCURSEL, index, 0); }
  // CB_ERR (-1) when no option is selected.
  int SelectedOption() override { return (int)SendMessageA(GetDlgItem(dialog_, IDC_OPTIONS), CB_GETCURSEL, 0, 0); }
  // Paints at once what is already marked as needing it, without waiting for the message loop.
  void Repaint() override { UpdateWindow(dialog_); }
  // Returns 1 with the folder in out, or 0 when the user cancels or the choice has no file system
  // path.
  int PickFolder(char* out) override {
    // The picker is a shell object; the component library is never
    // uninitialised, as for the shortcuts.
    CoInitialize(0);
    if (Wide()) return PickFolderWide(out);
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
    // The shell allocates the item list and leaves it to the caller, so it is freed whether or not
    // a path was found.
    CoTaskMemFree(picked);
    return found;
  }
  void End(int result) override { EndDialog(dialog_, result); }
  void EnableInput(int enabled) override { EnableWindowInput(dialog_, enabled); }

 private:
  // A folder whose name code page 932 cannot hold (C:\게임\) comes back with
  // its escapes. One whose escapes do not fit the installer's 259 bytes is
  // refused here as too long: cut, it would name another folder.
  int PickFolderWide(char* out) {
    // Not tested for null: PickFolder comes here only after Wide() gave a table.
    const WideCalls* w = Wide();
    WCHAR displayName[MAX_PATH];
    WideText title(kTitleFolderPicker, 1);
    BROWSEINFOW info = {};
    info.hwndOwner = dialog_;
    info.pidlRoot = 0;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.get();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
    LPITEMIDLIST picked = w->SHBrowseForFolderW(&info);
    if (!picked) return 0;
    WCHAR path[MAX_PATH];
    int found = w->SHGetPathFromIDListW(picked, path) != 0;
    CoTaskMemFree(picked);
    if (!found) return 0;
    if (path[0] != 0 && !TextOfWide(path, out, kPathSize)) {
      char text[kPathSize + 128], cut[kPathSize];
      // The cut path is for the message alone; out is not given this shortened name.
      CutTextOfWide(path, cut, kPathSize);
      snprintf(text, sizeof text, kMsgPathTooLong, cut);
      Ui().MessageBox(dialog_, text, kTitleInstallError, kMbOk);
      return 0;
    }
    return 1;
  }

  HWND dialog_;
};

INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  WindowsOptionsDialogView view(dialog);
  // Runs ahead of the switch so that it sees every message, including those the switch leaves to
  // Windows.
  TrackWindowInput(dialog, message, wParam);
  switch (message) {
    case WM_INITDIALOG:
      KeepJapaneseDialogFont(dialog);
      OpenOptionsDialog(view);
      // TRUE lets Windows give the keyboard focus to the first control itself.
      return TRUE;
    case WM_COMMAND:
      // The whole wParam: a click (notification 0) on the button.
      OptionsDialogCommand(view, (unsigned long)wParam);
      return TRUE;
    case WM_CLOSE:
      // While the dialog is busy the close request is swallowed: TRUE is returned and the window
      // stays.
      if (!OptionsDialogBusy()) EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

class WindowsOptionsDialog : public OptionsDialog {
 public:
  // Returns only after EndDialog; its result counts as success when it is exactly 1.
  int Run() override {
    const WideCalls* w = Wide();
    INT_PTR result = w ? w->DialogBoxParamW((HINSTANCE)ModuleInstance, L"IDD_INSTSUBDLG", 0, OptionsDialogProc, 0)
                       : DialogBoxParamA((HINSTANCE)ModuleInstance, "IDD_INSTSUBDLG", 0, OptionsDialogProc, 0);
    // -1: the dialog could not be made, so nothing was installed.
    return result == 1 ? 1 : 0;
  }
};

}  // namespace

void UseWindowsOptionsDialog() {
  // Made on the first call and never deleted, so the registered pointer stays valid until the
  // process ends.
  static WindowsOptionsDialog* dialog = new WindowsOptionsDialog;
  UseOptionsDialog(dialog);
}
