#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "shell_link.h"
#include "windows_shell_link.h"
#include "windows_wide.h"

namespace {

// Spelt out here, so nothing depends on which import library defines them.
const CLSID kClsidShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIidShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIidShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

const IID kIidPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Saves the link object as path; 1 when the file was saved.
template <typename Link>
int SaveLink(Link* link, const WCHAR* path) {
  IPersistFile* file = 0;
  if (FAILED(link->QueryInterface(kIidPersistFile, (void**)&file))) return 0;
  int saved = SUCCEEDED(file->Save(path, TRUE));
  file->Release();
  return saved;
}

class WindowsShellLinks : public ShellLinks {
 public:
  int CreateShortcut(const char* path, const char* target, const char* workingFolder) override {
    // Never uninitialised: the process ends soon after its installation.
    CoInitialize(0);
    if (Wide()) return CreateWide(path, target, workingFolder);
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
    WCHAR widePath[MAX_PATH];
    // Paths of at most 259 bytes always fit; a failed conversion saves nothing.
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH)) result = SaveLink(link, widePath);
    link->Release();
    return result;
  }

 private:
  static int CreateWide(const char* path, const char* target, const char* workingFolder) {
    WideText widePath(path), wideTarget(target), wideFolder(workingFolder);
    if (!widePath.ok() || !wideTarget.ok() || !wideFolder.ok()) return 0;
    IShellLinkW* link = 0;
    if (FAILED(CoCreateInstance(kClsidShellLink, 0, CLSCTX_INPROC_SERVER, kIidShellLinkW, (void**)&link)))
      return 0;
    link->SetPath(wideTarget.get());
    link->SetShowCmd(SW_SHOWNORMAL);
    link->SetArguments(L"");
    link->SetDescription(L"");
    link->SetHotkey(0);
    link->SetIconLocation(L"", 0);
    link->SetWorkingDirectory(wideFolder.get());
    int result = SaveLink(link, widePath.get());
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
