// An animated GIF written frame by frame through giflib: each frame's 256
// colours chosen by ImageMagick, then the frame goes to the file at once.
#pragma once
#include <stdint.h>

#include <string>

#include "pending_file.h"
#include "whirl_test_support.h"

struct GifFileType;

class GifAnimation {
 public:
  explicit GifAnimation(const WhirlWindow& window) : window_(window) {}
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  int Open(const std::string& path, std::string* error);
  // A frame (picture buffer layout) shown for `delay` hundredths of a second.
  int AddFrame(const Picture& frame, uint32_t delay, std::string* error);
  int Finish(std::string* error);

 private:
  static int WriteBytes(GifFileType* gif, const unsigned char* bytes, int size);
  int GifFailed(int code, std::string* error);

  const WhirlWindow& window_;
  std::string path_;
  PendingFile file_;
  GifFileType* gif_ = nullptr;
  std::string writeError_;
};
