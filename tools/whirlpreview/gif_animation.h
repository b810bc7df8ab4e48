// An animated GIF written frame by frame through giflib. ImageMagick chooses
// each frame's 256 colours, a few frames at once on threads of their own;
// the frames then go to the file in order, so that memory holds a few frames
// whatever their number.
#pragma once
#include <stdint.h>

#include <deque>
#include <future>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "pending_file.h"
#include "whirl_test_support.h"

class GifAnimation {
 public:
  explicit GifAnimation(const WhirlWindow& window);
  ~GifAnimation();  // waits for the frames under way
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  int Open(const std::string& path, std::string* error);
  // A frame (picture buffer layout) shown for `delay` hundredths of a second.
  int AddFrame(const Picture& frame, uint32_t delay, std::string* error);
  int Finish(std::string* error);

  // A frame in at most 256 colours: its colour table, and a table index a
  // pixel, top row first.
  struct ReducedFrame {
    std::vector<GifColorType> colours;
    std::vector<GifPixelType> pixels;
    uint32_t delay;
  };
  static ReducedFrame Reduce(const WhirlWindow& window, const Picture& frame, uint32_t delay);

 private:
  static int WriteBytes(GifFileType* gif, const GifByteType* bytes, int size);
  int GifFailed(int code, std::string* error);
  int WriteOldestFrame(std::string* error);

  const WhirlWindow& window_;
  std::string path_;
  PendingFile file_;
  GifFileType* gif_ = nullptr;
  std::string writeError_;
  size_t framesAtOnce_;
  std::deque<std::future<ReducedFrame>> underWay_;
};
