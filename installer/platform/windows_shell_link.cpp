#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "shell_link.h"
#include "windows_shell_link.h"

namespace {

// Spelt out here, so nothing depends on which import library defines them.
const CLSID kClsidShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIidShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIidPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class WindowsShellLinks : public ShellLinks {
 public:
  int CreateShortcut(const char* path, const char* target, const char* workingFolder) override {
    // Never uninitialised: the process ends soon after its installation.
    CoInitialize(0);
    IShellLinkA* link = 0;
    if (FAILED(CoCreateInstance(kClsidShellLink, 0, CLSCTX_INPROC_SERVER, kIidShellLinkA, (void**)&link)))
      return 0;
    link->SetPath(target);
    link->SetShowCmd(SW_SHOWNORMAL);
    link->SetArguments("");
    link->SetDescription("");
    link->SetHotkey(0);
    link->SetIconLocation("", 0);
    link->SetWorkingDirectory(workingFolder);
    int result = 0;
    IPersistFile* file = 0;
    if (SUCCEEDED(link->QueryInterface(kIidPersistFile, (void**)&file))) {
      WCHAR widePath[MAX_PATH];
      // Paths of at most 259 bytes always fit; a failed conversion saves nothing.
      if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH)) file->Save(widePath, TRUE);
      file->Release();
      result = 1;
    }
    link->Release();
    return result;
  }
};

}  // namespace

void UseWindowsShellLinks() {
  // Never destroyed, like the other Windows interfaces.
  static WindowsShellLinks* links = new WindowsShellLinks;
  UseLinks(links);
}
