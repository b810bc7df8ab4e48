// A new folder for a native test's files, in $TMPDIR (else /tmp), so that a
// test run that gives each run a temporary folder of its own sees all of it.
#pragma once
#include <stdlib.h>

#include <string>

// "" when none can be made.
inline std::string MakeTempFolder(const char* name) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/" + name + ".XXXXXX";
  return mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
}
