/*
 * Records each shortcut request and returns the preset result, creating no file.
 */
#include "fake_shell_link.h"

int FakeShellLinks::CreateShortcut(const char* path, const char* target, const char* workingFolder) {
  made.push_back(MadeShortcut{path, target, workingFolder});
  return result;
}
