#include <windows.h>

#include "install_game.h"
#include "install_settings.h"
#include "installer_state.h"
#include "main_dialog.h"
#include "main_dialog_logic.h"
#include "resources.h"
#include "title_bitmap.h"
#include "windows_dialog_font.h"
#include "windows_wide.h"
#include "windows_window_input.h"

namespace {

const int kPictureX = 25, kPictureY = 20, kPictureSize = 256;

class WindowsMainDialogView : public MainDialogView {
 public:
  explicit WindowsMainDialogView(HWND dialog) : dialog_(dialog) {}
  void SetButtonStates(int installed) override {
    EnableWindow(GetDlgItem(dialog_, IDC_INSTALL), !installed);
    EnableWindow(GetDlgItem(dialog_, IDC_RUNGAME), installed);
    EnableWindow(GetDlgItem(dialog_, IDC_UNINSTALL), installed);
  }
  void End(int result) override { EndDialog(dialog_, result); }
  void EnableInput(int enabled) override { EnableWindowInput(dialog_, enabled); }

 private:
  HWND dialog_;
};

void Open(HWND dialog) {
  MainDialogWindow = dialog;
  KeepJapaneseDialogFont(dialog);
  ReadInstallSettings();
  if (const WideCalls* w = Wide()) {
    w->SetWindowTextW(dialog, WideText(InstallSettings.caption, 1).get());
  } else {
    SetWindowTextA(dialog, InstallSettings.caption);
  }
  BuildRecordKeyPaths();

  WindowPlace places[kMainDialogPlaces];
  MainDialogPlaces(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), places);
  static const int kIds[] = {0, IDC_INSTALL, IDC_RUNGAME, IDC_UNINSTALL};
  for (int i = 0; i < kMainDialogPlaces; ++i) {
    HWND w = i == 0 ? dialog : GetDlgItem(dialog, kIds[i]);
    MoveWindow(w, places[i].x, places[i].y, places[i].width, places[i].height, FALSE);
  }

  TheTitleBitmap.Prepare("installer.bmp");
  WindowsMainDialogView(dialog).SetButtonStates(InstalledStateAtOpen(dialog));
  UpdateWindow(dialog);
}

void Paint(HWND dialog) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  int width = TheTitleBitmap.Width(), height = TheTitleBitmap.Height();
  BitBlt(dc, kPictureX, kPictureY, kPictureSize, kPictureSize, TheTitleBitmap.MemoryDc(), 0, 0, SRCCOPY);
  // Without a picture, or beside and below a smaller one, the area shows the
  // dialog's own background instead of whatever the memory DC holds there.
  HBRUSH background = GetSysColorBrush(COLOR_BTNFACE);
  // A picture 200 wide leaves x 225 to 281 to fill. Without one both sizes are 0 and either
  // rectangle covers the whole area; at 256 or more neither is drawn.
  if (width < kPictureSize) {
    RECT r = {kPictureX + (width > 0 ? width : 0), kPictureY, kPictureX + kPictureSize, kPictureY + kPictureSize};
    FillRect(dc, &r, background);
  }
  if (height < kPictureSize) {
    RECT r = {kPictureX, kPictureY + (height > 0 ? height : 0), kPictureX + kPictureSize, kPictureY + kPictureSize};
    FillRect(dc, &r, background);
  }
  EndPaint(dialog, &paint);
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  WindowsMainDialogView view(dialog);
  TrackWindowInput(dialog, message, wParam);
  switch (message) {
    case WM_INITDIALOG:
      Open(dialog);
      return TRUE;
    case WM_PAINT:
      Paint(dialog);
      return TRUE;
    case WM_CLOSE:
      // While busy, the message is swallowed and the window stays open.
      if (!MainDialogBusy()) EndDialog(dialog, 0);
      return TRUE;
    case WM_COMMAND:
      // The whole wParam: a click (notification 0) on one of the buttons.
      // IDOK and IDCANCEL (Enter, Esc) do nothing.
      return MainDialogCommand(view, dialog, (unsigned long)wParam, InstallGame);
  }
  return FALSE;
}

}  // namespace

int OpenMainDialog() {
  // A dialog made by the wide function holds its template's UTF-16 texts as
  // they are: the buttons read right on every locale.
  if (const WideCalls* w = Wide())
    return (int)w->DialogBoxParamW((HINSTANCE)ModuleInstance, L"IDD_INSTDLG", 0, MainDialogProc, 0);
  return (int)DialogBoxParamA((HINSTANCE)ModuleInstance, "IDD_INSTDLG", 0, MainDialogProc, 0);
}
