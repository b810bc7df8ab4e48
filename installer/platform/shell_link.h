// Shortcut files as the installer's logic makes them: the shell's link object
// on Windows, a recording stand-in in native tests.
#pragma once

class ShellLinks {
 public:
  virtual ~ShellLinks() {}
  // Creates or overwrites the shortcut file at path, pointing at target and
  // starting in workingFolder; shown normally, no arguments, description,
  // hotkey or icon. 1 when the shortcut file was saved; 0 otherwise (such as
  // a folder that is missing, or a name the system cannot make).
  virtual int CreateShortcut(const char* path, const char* target, const char* workingFolder) = 0;
};

ShellLinks& Links();
void UseLinks(ShellLinks* links);
