#include "create_path.h"

#include <string.h>

#include "code_page.h"
#include "file_system.h"
#include "install_run.h"
#include "installer_state.h"

int CreatePath(const char* path) {
  if (strlen(path) >= kPathSize) return 0;
  char prefix[kPathSize];
  int i = 0;
  for (;;) {
    while (path[i] != 0 && path[i] != '\\') i += CharacterLength(path + i);
    // An empty part (a path that starts with a backslash) is no folder.
    if (i == 0) return 0;
    memcpy(prefix, path, i);
    prefix[i] = 0;
    if (!PathExists(prefix)) {
      if (!Files().CreateFolder(prefix)) return 0;
      NoteFolderMade(prefix);
    }
    if (path[i] == 0) return 1;
    ++i;
  }
}
