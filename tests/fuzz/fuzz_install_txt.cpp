// install.txt as the main dialog reads it: any bytes either end the program
// with a message or fill every field within its size.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "fake_platform.h"
#include "install_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakePlatform platform;
  platform.files.AddFile("install.txt", std::string((const char*)data, size));
  memset(&InstallSettings, 0x55, sizeof InstallSettings);
  InstallSettings.hasExecmessage = 0;
  if (platform.Ends([] { ReadInstallSettings(); })) return 0;
  if (strnlen(InstallSettings.caption, kSettingSize) == kSettingSize ||
      strnlen(InstallSettings.maker, kSettingSize) == kSettingSize ||
      strnlen(InstallSettings.title, kSettingSize) == kSettingSize ||
      strnlen(InstallSettings.bland, kSettingSize) == kSettingSize ||
      (InstallSettings.hasExecmessage && strnlen(InstallSettings.execmessage, kExecmessageSize) == kExecmessageSize))
    __builtin_trap();  // a field without its end
  return 0;
}
