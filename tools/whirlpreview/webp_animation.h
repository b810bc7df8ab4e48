// An animated lossless WebP written frame by frame: libwebp's animation
// encoder takes a few frames at a time, and what it makes goes to the file at
// once, so that memory does not grow with the number of frames.
#pragma once
#include <stdint.h>

#include <string>

#include "pending_file.h"
#include "whirl_test_support.h"

struct WebPAnimEncoder;

class WebpAnimation {
 public:
  WebpAnimation(const WhirlWindow& window);
  ~WebpAnimation();
  WebpAnimation(const WebpAnimation&) = delete;
  WebpAnimation& operator=(const WebpAnimation&) = delete;

  int Open(const std::string& path, std::string* error);
  // A frame (picture buffer layout) shown from `start` ms on, until the next
  // frame's start. A frame equal to the one before it is not stored again:
  // the one before is shown longer.
  int AddFrame(const Picture& frame, uint32_t start, std::string* error);
  // Ends the last frame at `end` ms and puts the file in place.
  int Finish(uint32_t end, std::string* error);

 private:
  int StartGroup(uint32_t start, std::string* error);
  int WriteGroup(uint32_t end, std::string* error);
  int EncoderFailed(const char* what, std::string* error);

  const WhirlWindow& window_;
  std::string path_;
  PendingFile file_;
  WebPAnimEncoder* encoder_ = nullptr;
  uint32_t groupStart_ = 0;
  size_t groupFrames_ = 0, framesPerGroup_;
  uint8_t canvasFlags_ = 0;
  Picture previous_;
};
