#include "start_menu_names.h"

#include <string.h>

#include "code_page.h"
#include "install_settings.h"
#include "messages.h"
#include "report_fatal.h"

int IsFolderName(const char* name) {
  if (name[0] == 0) return 0;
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
