#include <windows.h>

#include "user_interface.h"  // after windows.h: it undoes the MessageBox macro
#include "windows_wide.h"

namespace {

class WindowsUserInterface : public UserInterface {
 public:
  int MessageBox(WindowHandle owner, const char* text, const char* title, unsigned type) override {
    if (const WideCalls* w = Wide()) {
      WideText wideText(text, 1), wideTitle(title, 1);
      return w->MessageBoxW((HWND)owner, wideText.get(), wideTitle.get(), type);
    }
    return ::MessageBoxA((HWND)owner, text, title, type);
  }
};

}  // namespace

UserInterface* WindowsUi() {
  // Never destroyed: global destructors that run at exit still use it.
  static WindowsUserInterface* ui = new WindowsUserInterface;
  return ui;
}
