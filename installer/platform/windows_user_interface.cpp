#include <windows.h>

#include "user_interface.h"  // after windows.h: it undoes the MessageBox macro
#include "windows_platform.h"
#include "file_system.h"
#include "processes.h"
#include "store.h"

namespace {

class WindowsUserInterface : public UserInterface {
 public:
  int MessageBox(WindowHandle owner, const char* text, const char* title, unsigned type) override {
    return ::MessageBoxA((HWND)owner, text, title, type);
  }
};

}  // namespace

FileSystem* WindowsFiles();
Processes* WindowsSystem();
Store* WindowsRegistry();

void UseWindowsPlatform() {
  static WindowsUserInterface* ui = new WindowsUserInterface;
  UseFiles(WindowsFiles());
  UseSystem(WindowsSystem());
  UseUi(ui);
  UseStore(WindowsRegistry());
}
