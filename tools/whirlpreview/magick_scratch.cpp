/*
 * Gives ImageMagick a folder of its own for temporary files through the environment, caps what it
 * may use, and removes the folder when the object goes.
 */
#include "magick_scratch.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <Magick++.h>

#include "flat_folder.h"

int MagickScratch::Make(std::string* error) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/whirlpreview-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp writes the chosen name into its argument, hence the writable copy ending in a zero
  // byte.
  if (mkdtemp(name.data()) == nullptr) {
    *error = "cannot make a temporary folder in " + pattern.substr(0, pattern.size() - 20) + ": " + strerror(errno);
    return 0;
  }
  folder_ = name.data();
  setenv("MAGICK_TEMPORARY_PATH", folder_.c_str(), 1);
  return 1;
}

void MagickScratch::LimitResources() {
  Magick::ResourceLimits::disk(0);
  Magick::ResourceLimits::width(16384);
  Magick::ResourceLimits::height(16384);
}

MagickScratch::~MagickScratch() {
  if (!folder_.empty()) RemoveFlatFolder(folder_);
}
