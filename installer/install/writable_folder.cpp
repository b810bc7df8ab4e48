/*
 * Finds the deepest existing folder by cutting path back one level at a time, then tries to create
 * a folder there named after the process id.
 */
#include "writable_folder.h"

#include <stdio.h>
#include <string.h>

#include "code_page.h"
#include "file_system.h"
#include "installer_state.h"
#include "processes.h"

// Length of path's parent folder with its backslash; 0 at a drive root.
static int ParentLength(const char* path, int length) {
  int last = 0, before = 0;
  for (int i = 0; i < length; i += CharacterLength(path + i)) {
    if (path[i] == '\\' && i + 1 < length) before = i + 1;
    if (path[i] == '\\') last = i + 1;
  }
  // For "C:\a\b\" last is 7, the whole length, so before, 5, gives "C:\a\".
  return last == length ? before : last;
}

int CanWriteAlong(const char* path, char* existing) {
  int length = (int)strlen(path);
  if (length >= kPathSize) length = kPathSize - 1;
  memcpy(existing, path, length);
  existing[length] = 0;
  // Three characters are a drive root, which is kept even when it does not exist.
  while (length > 3 && !PathExists(existing)) {
    length = ParentLength(existing, length);
    existing[length] = 0;
  }
  if (!System().RightsMayRefuse()) return 1;
  char probe[kPathSize + 32];
  snprintf(probe, sizeof probe, "%s~dexo%u.tmp", existing, System().ProcessId());
  if (strlen(probe) >= kPathSize || PathExists(probe)) return 1;  // nothing to learn without touching what is there
  if (!Files().CreateFolder(probe)) return 0;
  Files().RemoveFolder(probe);
  return 1;
}
