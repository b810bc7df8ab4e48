// The file-list interpreter over an in-memory disc: whatever the list says,
// nothing is made outside the installation folder, and every line it logs is
// one the uninstall will accept.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <map>
#include <set>
#include <string>

#include "fake_platform.h"
#include "fake_progress_window.h"
#include "file_list.h"
#include "folder_copy.h"
#include "fuzz_oracle.h"
#include "installer_state.h"
#include "log_line_check.h"
#include "user_interface.h"

namespace {

// OK at the first disc prompts (the probe file may be there), then Cancel;
// Yes to breaking off.
class DiscUser : public FakeUserInterface {
 public:
  int oks = 3;
  int MessageBox(WindowHandle owner, const char* text, const char* title, unsigned type) override {
    FakeUserInterface::MessageBox(owner, text, title, type);
    if (type == kMbOkCancel) return oks-- > 0 ? kIdOk : kIdCancel;
    return type == kMbYesNo ? kIdYes : kIdOk;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kFileListSize) return 0;
  FakePlatform platform;
  DiscUser user;
  UseUi(&user);
  FakeProgressWindow window;
  for (const char* f : {"C:", "C:\\", "C:\\game", "C:\\Windows", "D:", "D:\\", "D:\\setup", "D:\\setup\\a",
                        "D:\\a", "D:\\a\\b", "D:\\movie"})
    platform.files.AddFolder(f);
  for (const char* f : {"D:\\setup\\f", "D:\\setup\\a\\f", "D:\\a\\f", "D:\\a\\b\\g", "D:\\movie\\m", "D:\\p",
                        "C:\\Windows\\system.ini"})
    platform.files.AddFile(f, f);
  strcpy(SourceFolder, "D:\\setup\\");
  strcpy(InstallFolder, "C:\\game\\");
  strcpy(InstallLogPath, "C:\\game\\instlog.txt");
  platform.files.AddFile(InstallLogPath, "");
  memset(ShortcutTable, 0, sizeof ShortcutTable);
  const std::set<std::string> folders = platform.files.folders;
  const std::map<std::string, std::string> files = platform.files.files;

  memcpy(FileListBuffer, data, size);
  FileListBuffer[size] = 0;
  platform.Ends([] { RunFileList(0); });
  FreeFolderNameTable();

  for (const auto& f : platform.files.folders)
    if (!folders.count(f) && !(IsAtOrBelow(f, "c:\\game") && HasOnlyPlainParts(f))) __builtin_trap();
  for (const auto& f : platform.files.files) {
    auto before = files.find(f.first);
    bool changed = before == files.end() || before->second != f.second;
    if (changed && !(IsAtOrBelow(f.first, "c:\\game") && HasOnlyPlainParts(f.first))) __builtin_trap();
  }
  // Each logged line is one the uninstall acts on.
  const RemovalBounds bounds = {"C:\\game\\", "", ""};
  std::string log = platform.files.FileBytes(InstallLogPath);
  for (size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string line = log.substr(start, end - start);
    if (!IsRemovablePath(line[0] == ':' ? line.c_str() + 1 : line.c_str(), bounds)) __builtin_trap();
  }
  for (const ShortcutEntry& e : ShortcutTable)
    if (!IsSoundSubfolder(e.name)) __builtin_trap();
  return 0;
}
