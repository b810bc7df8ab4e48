/*
 * Tests the folders of a path one by one from the root down and stops at the first reparse point;
 * a static buffer lets a repeated parent folder skip the walk until it is forgotten.
 */
#include "link_free_path.h"

#include <string.h>

#include "code_page.h"
#include "file_system.h"
#include "installer_state.h"

static char CleanFolder[kPathSize];

int ParentLength(const char* path) {
  int parent = 0;
  for (int i = 0; path[i] != 0; i += CharacterLength(path + i))
    if (path[i] == '\\' && path[i + 1] != 0) parent = i;
  return parent;
}

int IsReachedWithoutLink(const char* path, int rootLength) {
  int parent = ParentLength(path);
  if (parent <= rootLength) return 1;
  if ((int)strlen(CleanFolder) == parent && strncmp(CleanFolder, path, parent) == 0) return 1;
  char prefix[kPathSize];
  // With root length 4, C:\a\b\c\f.txt is tested at 6 and 8 (C:\a\b and C:\a\b\c), not at the
  // root.
  for (int i = rootLength; i <= parent; i += CharacterLength(path + i)) {
    if (i != parent && !(path[i] == '\\' && i > rootLength)) continue;
    memcpy(prefix, path, i);
    prefix[i] = 0;
    if (Files().IsReparsePoint(prefix)) return 0;
  }
  memcpy(CleanFolder, path, parent);
  CleanFolder[parent] = 0;
  return 1;
}

void ForgetCleanFolder() { CleanFolder[0] = 0; }
