// ImageMagick set up so that it leaves nothing behind: no pixel cache on
// disk (a picture too large for memory is refused instead), and whatever
// temporary file it makes goes into a folder of this process's own, which is
// removed at the end.
#pragma once
#include <string>

class MagickScratch {
 public:
  MagickScratch() {}
  ~MagickScratch();
  MagickScratch(const MagickScratch&) = delete;
  MagickScratch& operator=(const MagickScratch&) = delete;

  // Before Magick::InitializeMagick.
  int Make(std::string* error);
  // After it.
  static void LimitResources();

 private:
  std::string folder_;
};
