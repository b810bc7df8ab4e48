#include "gif_animation.h"

#include <string.h>

#include <vector>

#include <Magick++.h>
#include <gif_lib.h>

#include "picture_files.h"

GifAnimation::~GifAnimation() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

int GifAnimation::WriteBytes(GifFileType* gif, const unsigned char* bytes, int size) {
  GifAnimation* self = (GifAnimation*)gif->UserData;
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
  EGifSetGifVersion(gif_, true);
  // No colour table of the whole file: every frame brings its own.
  static const unsigned char loops[3] = {1, 0, 0};  // for ever
  if (EGifPutScreenDesc(gif_, window_.width, window_.height, 8, 0, nullptr) == GIF_ERROR ||
      EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof loops, loops) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    return GifFailed(gif_->Error, error);
  }
  return 1;
}

int GifAnimation::AddFrame(const Picture& frame, uint32_t delay, std::string* error) {
  // ImageMagick picks the colours as its own GIF writer does.
  Magick::Image image = FrameImage(window_, frame);
  image.type(Magick::PaletteType);
  const size_t colours = image.colorMapSize();
  int tableSize = 2;
  while ((size_t)tableSize < colours) tableSize *= 2;
  std::vector<GifColorType> table((size_t)tableSize);
  for (size_t i = 0; i < colours; ++i) {
    const Magick::ColorRGB colour = image.colorMap(i);
    table[i] = {(GifByteType)(colour.red() * 255 + 0.5), (GifByteType)(colour.green() * 255 + 0.5),
                (GifByteType)(colour.blue() * 255 + 0.5)};
  }
  const size_t width = (size_t)window_.width, height = (size_t)window_.height;
  image.getConstPixels(0, 0, width, height);
  const Magick::IndexPacket* indexes = image.getConstIndexes();
  if (image.classType() != Magick::PseudoClass || colours == 0 || colours > 256 || indexes == nullptr) {
    *error = "cannot reduce a frame of " + path_ + " to 256 colours";
    return 0;
  }
  ColorMapObject* map = GifMakeMapObject(tableSize, table.data());
  if (map == nullptr) {
    *error = "out of memory for a frame of " + path_;
    return 0;
  }
  GraphicsControlBlock control = {DISPOSE_DO_NOT, false, (int)delay, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  int ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_ERROR &&
           EGifPutImageDesc(gif_, 0, 0, window_.width, window_.height, false, map) != GIF_ERROR;
  GifFreeMapObject(map);
  std::vector<GifPixelType> row(width);
  for (size_t y = 0; ok && y < height; ++y) {
    for (size_t x = 0; x < width; ++x) row[x] = (GifPixelType)indexes[y * width + x];
    ok = EGifPutLine(gif_, row.data(), (int)width) != GIF_ERROR;
  }
  return ok ? 1 : GifFailed(gif_->Error, error);
}

int GifAnimation::Finish(std::string* error) {
  int code = 0;
  const int closed = EGifCloseFile(gif_, &code);
  gif_ = nullptr;
  if (closed == GIF_ERROR) return GifFailed(code, error);
  return file_.Commit(error);
}
