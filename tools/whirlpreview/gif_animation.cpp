/*
 * Turns a run of drawn frames into a looping GIF while holding a bounded number of them in memory.
 * AddFrame starts Reduce on a thread and queues its future; when the queue is full,
 * WriteOldestFrame first takes the front one, so the file keeps the order of the calls. What
 * giflib puts out passes through WriteBytes into the PendingFile, which Finish renames into place.
 * Open must come first, then the frames, then Finish.
 */
#include "gif_animation.h"

#include <string.h>

#include <algorithm>
#include <thread>

#include <Magick++.h>

#include "picture_files.h"

static const unsigned kMostThreads = 4;

GifAnimation::GifAnimation(const WhirlWindow& window) : window_(window) {
  // hardware_concurrency returns 0 when the number is unknown, hence the lower bound: 0 gives 1
  // frame at once, 2 gives 2, 16 gives 4.
  framesAtOnce_ = std::max(1u, std::min(kMostThreads, std::thread::hardware_concurrency()));
}

GifAnimation::~GifAnimation() {
  for (std::future<ReducedFrame>& frame : underWay_) frame.wait();
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

int GifAnimation::WriteBytes(GifFileType* gif, const GifByteType* bytes, int size) {
  GifAnimation* self = (GifAnimation*)gif->UserData;
  // The first write error is kept and refuses later writes. giflib learns no more than that a
  // write failed, so GifFailed prefers the text kept here.
  if (!self->writeError_.empty() || !self->file_.Write(bytes, (size_t)size, &self->writeError_)) return 0;
  return size;
}

int GifAnimation::GifFailed(int code, std::string* error) {
  *error = !writeError_.empty() ? writeError_ : "cannot write " + path_ + ": " + GifErrorString(code);
  return 0;
}

int GifAnimation::Open(const std::string& path, std::string* error) {
  path_ = path;
  if (!file_.Open(path, error)) return 0;
  int code = 0;
  gif_ = EGifOpen(this, WriteBytes, &code);
  if (gif_ == nullptr) return GifFailed(code, error);
  // The version goes into the header that EGifPutScreenDesc writes, so it must be set before;
  // extension blocks belong to GIF89a.
  EGifSetGifVersion(gif_, true);
  // No colour table of the whole file: every frame brings its own.
  static const GifByteType loops[3] = {1, 0, 0};  // for ever
  if (EGifPutScreenDesc(gif_, window_.width, window_.height, 8, 0, nullptr) == GIF_ERROR ||
      EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof loops, loops) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    return GifFailed(gif_->Error, error);
  }
  return 1;
}

GifAnimation::ReducedFrame GifAnimation::Reduce(const WhirlWindow& window, const Picture& frame, uint32_t delay) {
  // ImageMagick picks the colours as its own GIF writer does.
  Magick::Image image = FrameImage(window, frame);
  image.type(Magick::PaletteType);
  const size_t colours = image.colorMapSize();
  const size_t width = (size_t)window.width, height = (size_t)window.height;
  // The indexes belong to the region asked for last, so this call must come before
  // getConstIndexes.
  image.getConstPixels(0, 0, width, height);
  const Magick::IndexPacket* indexes = image.getConstIndexes();
  if (image.classType() != Magick::PseudoClass || colours == 0 || colours > 256 || indexes == nullptr) {
    throw Magick::ErrorImage("ImageMagick did not reduce a frame to 256 colours");
  }
  ReducedFrame reduced;
  reduced.delay = delay;
  for (size_t i = 0; i < colours; ++i) {
    const Magick::ColorRGB colour = image.colorMap(i);
    reduced.colours.push_back({(GifByteType)(colour.red() * 255 + 0.5), (GifByteType)(colour.green() * 255 + 0.5),
                               (GifByteType)(colour.blue() * 255 + 0.5)});
  }
  reduced.pixels.assign(indexes, indexes + width * height);
  return reduced;
}

int GifAnimation::AddFrame(const Picture& frame, uint32_t delay, std::string* error) {
  if (underWay_.size() == framesAtOnce_ && !WriteOldestFrame(error)) return 0;
  const WhirlWindow& window = window_;
  // The frame is copied, as the caller may draw over its buffer before the thread gets to it; the
  // window is held by reference and must outlive the thread.
  underWay_.push_back(std::async(std::launch::async, [&window, frame, delay]() { return Reduce(window, frame, delay); }));
  return 1;
}

int GifAnimation::WriteOldestFrame(std::string* error) {
  ReducedFrame frame = underWay_.front().get();  // ImageMagick's exception, if any, comes here
  underWay_.pop_front();
  // The table has a power of two entries.
  size_t tableSize = 2;
  while (tableSize < frame.colours.size()) tableSize *= 2;
  // giflib makes no map of another size. 1 colour becomes 2 entries and 200 become 256, with black
  // in the added ones.
  frame.colours.resize(tableSize, GifColorType{0, 0, 0});
  ColorMapObject* map = GifMakeMapObject((int)tableSize, frame.colours.data());
  if (map == nullptr) {
    *error = "out of memory for a frame of " + path_;
    return 0;
  }
  GraphicsControlBlock control = {DISPOSE_DO_NOT, false, (int)frame.delay, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  const int ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_ERROR &&
                 EGifPutImageDesc(gif_, 0, 0, window_.width, window_.height, false, map) != GIF_ERROR &&
                 EGifPutLine(gif_, frame.pixels.data(), (int)frame.pixels.size()) != GIF_ERROR;
  GifFreeMapObject(map);
  return ok ? 1 : GifFailed(gif_->Error, error);
}

int GifAnimation::Finish(std::string* error) {
  while (!underWay_.empty()) {
    if (!WriteOldestFrame(error)) return 0;
  }
  int code = 0;
  const int closed = EGifCloseFile(gif_, &code);
  // Forgotten so that the destructor does not close it a second time. The close comes before
  // Commit because it writes the GIF's last byte.
  gif_ = nullptr;
  if (closed == GIF_ERROR) return GifFailed(code, error);
  return file_.Commit(error);
}
