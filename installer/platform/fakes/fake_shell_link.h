// Shortcuts for native tests: each call is recorded with the exact strings
// handed over, and answered with result.
#pragma once
#include <string>
#include <vector>

#include "../shell_link.h"

struct MadeShortcut {
  std::string path;
  std::string target;
  std::string workingFolder;
};

class FakeShellLinks : public ShellLinks {
 public:
  std::vector<MadeShortcut> made;
  int result = 1;

  FakeShellLinks() { UseLinks(this); }
  int CreateShortcut(const char* path, const char* target, const char* workingFolder) override;
};
