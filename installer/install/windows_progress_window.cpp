#include <windows.h>
#include <commctrl.h>

#include "installer_state.h"
#include "progress_window.h"
#include "resources.h"
#include "windows_progress_window.h"
#include "windows_dialog_font.h"
#include "windows_wide.h"

namespace {

enum { kCopyTimer = 1 };

class DialogSink : public ProgressSink {
 public:
  explicit DialogSink(HWND dialog) : dialog_(dialog) {}
  void ShowPaths(const char* text) override {
    if (const WideCalls* w = Wide()) {
      w->SetDlgItemTextW(dialog_, IDC_COPY_PATHS, WideText(text, 1).get());
    } else {
      SetDlgItemTextA(dialog_, IDC_COPY_PATHS, text);
    }
  }
  void SetPosition(int percent) override {
    SendMessageA(GetDlgItem(dialog_, IDC_COPY_PROGRESS), PBM_SETPOS, percent, 0);
  }
  WindowHandle Window() override { return dialog_; }
  void Repaint() override {
    // The copy holds the thread, so no window is painted unless asked.
    UpdateWindow(dialog_);
    UpdateWindow((HWND)MainDialogWindow);
    UpdateWindow((HWND)OptionsDialogWindow);
  }

 private:
  HWND dialog_;
};

const CopyRequest* g_request;

INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  DialogSink sink(dialog);
  switch (message) {
    case WM_INITDIALOG:
      KeepJapaneseDialogFont(dialog);
      ShowCopyRequest(sink, *g_request);
      SetTimer(dialog, kCopyTimer, 100, 0);
      UpdateWindow(dialog);
      return FALSE;
    case WM_TIMER:
      // The whole file is copied inside this one message.
      KillTimer(dialog, kCopyTimer);
      EndDialog(dialog, CopyRequestedFile(sink, *g_request));
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

class WindowsProgressWindow : public ProgressWindow {
 public:
  int Run(const CopyRequest& request) override {
    g_request = &request;
    const WideCalls* w = Wide();
    int result = w ? (int)w->DialogBoxParamW((HINSTANCE)ModuleInstance, L"IDD_KEIKA", 0, ProgressDialogProc, 0)
                   : (int)DialogBoxParamA((HINSTANCE)ModuleInstance, "IDD_KEIKA", 0, ProgressDialogProc, 0);
    g_request = 0;
    // -1: the window could not be made, so nothing was copied.
    return result == 1 ? 1 : 0;
  }
};

}  // namespace

// The common controls are no DLL that Windows always takes from its own
// folder, so they are not imported: they are loaded from the system folder
// by full path, never from the program's or the current folder.
static void RegisterProgressBarClass() {
  char path[MAX_PATH + 16];
  UINT n = GetSystemDirectoryA(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  lstrcpyA(path + n, "\\comctl32.dll");
  HMODULE controls = LoadLibraryA(path);
  if (!controls) return;
  typedef BOOL(WINAPI * InitEx)(const INITCOMMONCONTROLSEX*);
  typedef void(WINAPI * Init)();
  InitEx initEx = (InitEx)(void*)GetProcAddress(controls, "InitCommonControlsEx");
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_PROGRESS_CLASS};
  if (initEx) {
    initEx(&classes);
  } else if (Init init = (Init)(void*)GetProcAddress(controls, "InitCommonControls")) {
    init();  // a system whose controls predate the call with classes
  }
}

void UseWindowsProgressWindow() {
  RegisterProgressBarClass();
  static WindowsProgressWindow* window = new WindowsProgressWindow;
  UseProgressWindow(window);
}
