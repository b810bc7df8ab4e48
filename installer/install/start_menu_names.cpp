#include "start_menu_names.h"

#include <string.h>

#include "code_page.h"
#include "install_settings.h"
#include "messages.h"
#include "report_fatal.h"

// Windows keeps these names for devices in every folder, with or without an
// extension: a folder "CON" or "aux.txt" cannot be made. No trail byte is a
// dot, so the base name ends at the first dot byte.
static int IsDeviceName(const char* name) {
  int length = 0;
  while (name[length] != 0 && name[length] != '.') ++length;
  while (length > 0 && name[length - 1] == ' ') --length;
  if (length != 3 && length != 4) return 0;
  char base[5];
  for (int i = 0; i < length; ++i) base[i] = (name[i] >= 'a' && name[i] <= 'z') ? (char)(name[i] - 32) : name[i];
  base[length] = 0;
  if (length == 4)
    return (memcmp(base, "COM", 3) == 0 || memcmp(base, "LPT", 3) == 0) && base[3] >= '1' && base[3] <= '9';
  return strcmp(base, "CON") == 0 || strcmp(base, "PRN") == 0 || strcmp(base, "AUX") == 0 || strcmp(base, "NUL") == 0;
}

int IsFolderName(const char* name) {
  if (name[0] == 0 || IsDeviceName(name)) return 0;
  int last = 0;
  for (int i = 0; name[i] != 0;) {
    int n = CharacterLength(name + i);
    unsigned char c = (unsigned char)name[i];
    if (n == 1 && (c < 0x20 || strchr("\\/:*?\"<>|", c))) return 0;
    last = i;
    i += n;
  }
  return name[last] != '.' && name[last] != ' ';
}

void RefuseUnfitStartMenuNames() {
  if (!IsFolderName(InstallSettings.caption)) ReportFatalWith(kMsgStartMenuName, "caption");
  if (!IsFolderName(InstallSettings.maker)) ReportFatalWith(kMsgStartMenuName, "maker");
}
