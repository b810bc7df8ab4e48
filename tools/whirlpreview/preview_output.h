// Where the frames of a preview go: an animation, a folder of PNG frames or a
// sheet, each written under a temporary name and renamed when complete.
// Frames go out as they come: an animation holds only the few under way, the
// sheet only its own picture.
#pragma once
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include <Magick++.h>

#include "gif_animation.h"
#include "preview_options.h"
#include "webp_animation.h"
#include "whirl_test_support.h"

// The most pixels a sheet may have: ImageMagick holds it in memory whole, at
// 8 bytes a pixel.
const uint64_t kLargestSheet = 24000000;

class PreviewOutput {
 public:
  PreviewOutput(const PreviewOptions& options, const WhirlWindow& window, const std::vector<uint32_t>& times);
  ~PreviewOutput();  // removes what an unfinished output left
  PreviewOutput(const PreviewOutput&) = delete;
  PreviewOutput& operator=(const PreviewOutput&) = delete;

  // Checks that OUT can be written before any frame is made.
  int Open(std::string* error);
  // Frame k of times.size() + 1, in order: the transition frames, then the
  // final picture.
  int AddFrame(size_t k, const Picture& frame, std::string* error);
  int Finish(std::string* error);
  // Removes what an unfinished output has written so far.
  void Abandon();

  size_t FrameCount() const { return times_.size() + 1; }

 private:
  int FinishFolder(std::string* error);
  int FinishSheet(std::string* error);
  int32_t CaptionHeight() const;

  const PreviewOptions& options_;
  const WhirlWindow& window_;
  std::vector<uint32_t> times_;
  std::string folder_;     // OUT without its trailing slash
  std::string temporary_;  // the temporary folder, while it exists
  std::vector<std::string> written_;  // files in it
  std::unique_ptr<WebpAnimation> webp_;
  std::unique_ptr<GifAnimation> gif_;
  std::vector<uint32_t> delays_;
  std::unique_ptr<Magick::Image> sheet_;
  std::vector<size_t> sheetFrames_;
};

// The name of frame k in a folder of `count` frames: 0000.png, 0001.png, ...
std::string FrameFileName(size_t k, size_t count);
