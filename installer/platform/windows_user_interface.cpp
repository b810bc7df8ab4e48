#include <windows.h>

#include "user_interface.h"
#include "windows_platform.h"
#include "file_system.h"
#include "processes.h"

namespace {

class WindowsUserInterface : public UserInterface {
 public:
  int MessageBox(WindowHandle owner, const char* text, const char* title, unsigned type) override {
    return MessageBoxA((HWND)owner, text, title, type);
  }
};

}  // namespace

FileSystem* WindowsFiles();
Processes* WindowsSystem();

void UseWindowsPlatform() {
  static WindowsUserInterface* ui = new WindowsUserInterface;
  UseFiles(WindowsFiles());
  UseSystem(WindowsSystem());
  UseUi(ui);
}
