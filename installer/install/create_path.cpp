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
  // A share's root (\\server\share, where a redirected Start menu lies)
  // cannot be made and need not be tested: the walk starts below it.
  if (path[0] == '\\' && path[1] == '\\') {
    for (int part = 0; part < 2; ++part) {
      int start = i = part == 0 ? 2 : i + 1;
      while (path[i] != 0 && path[i] != '\\') i += CharacterLength(path + i);
      if (i == start) return 0;  // no server or no share name
      if (path[i] == 0) return part == 1;
    }
    ++i;
    if (path[i] == 0) return 1;
  }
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
