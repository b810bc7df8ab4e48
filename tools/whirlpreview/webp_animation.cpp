#include "webp_animation.h"

#include <string.h>

#include <algorithm>

#include <webp/encode.h>
#include <webp/mux.h>

// The encoder keeps the frames of a group until the group is written; a
// group's first frame is whole, the others store what changed. About two
// million pixels a group bound the memory; the whirl changes nearly every
// pixel of every frame, so whole frames now and then cost little.
static const size_t kPixelsPerGroup = 2000000;
static const size_t kMostFramesPerGroup = 64;

// The file: RIFF header, VP8X (canvas), ANIM (background, loops), then one
// ANMF chunk a frame.
static const size_t kHeaderSize = 12 + 18 + 14;
static const uint8_t kAnimationFlag = 0x02, kAlphaFlag = 0x10;
// RIFF counts its size in 32 bits.
static const uint64_t kLargestFile = 0xFFFFFFFEull;

static void Put16(uint8_t* at, uint32_t v) {
  at[0] = (uint8_t)v;
  at[1] = (uint8_t)(v >> 8);
}
static void Put24(uint8_t* at, uint32_t v) {
  Put16(at, v);
  at[2] = (uint8_t)(v >> 16);
}
static void Put32(uint8_t* at, uint32_t v) {
  Put24(at, v);
  at[3] = (uint8_t)(v >> 24);
}
static uint32_t Get32(const uint8_t* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | (uint32_t)at[3] << 24;
}

WebpAnimation::WebpAnimation(const WhirlWindow& window) : window_(window) {
  framesPerGroup_ = std::min(kMostFramesPerGroup,
                             std::max((size_t)2, kPixelsPerGroup / ((size_t)window.width * window.height)));
}

WebpAnimation::~WebpAnimation() {
  if (encoder_ != nullptr) WebPAnimEncoderDelete(encoder_);
}

int WebpAnimation::Open(const std::string& path, std::string* error) {
  path_ = path;
  uint8_t header[kHeaderSize] = {0};
  return file_.Open(path, error) && file_.Write(header, sizeof header, error);
}

int WebpAnimation::EncoderFailed(const char* what, std::string* error) {
  const char* reason = encoder_ != nullptr ? WebPAnimEncoderGetError(encoder_) : "";
  *error = std::string("cannot ") + what + " the WebP animation " + path_ + (*reason ? ": " : "") + reason;
  return 0;
}

int WebpAnimation::StartGroup(uint32_t start, std::string* error) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) return EncoderFailed("start", error);
  options.anim_params.loop_count = 0;
  options.anim_params.bgcolor = 0xFF000000;  // opaque black, as the plug-in's new frame buffer
  options.minimize_size = 0;
  options.allow_mixed = 0;  // every frame lossless
  options.kmin = 0;         // no whole frames but the first
  options.kmax = 0;
  encoder_ = WebPAnimEncoderNew(window_.width, window_.height, &options);
  if (encoder_ == nullptr) return EncoderFailed("start", error);
  groupStart_ = start;
  groupFrames_ = 0;
  return 1;
}

int WebpAnimation::AddFrame(const Picture& frame, uint32_t start, std::string* error) {
  if (!previous_.empty() && frame == previous_) return 1;
  if (encoder_ != nullptr && groupFrames_ == framesPerGroup_ && !WriteGroup(start, error)) return 0;
  if (encoder_ == nullptr && !StartGroup(start, error)) return 0;
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return EncoderFailed("start", error);
  config.lossless = 1;
  config.exact = 1;  // keep the colour under transparent pixels as it is
  picture.use_argb = 1;
  picture.width = window_.width;
  picture.height = window_.height;
  // The buffer's rows run bottom up: the top row last, read backwards.
  const int stride = (int)window_.geometry.L;
  if (!WebPPictureImportBGR(&picture, frame.data() + (size_t)(window_.height - 1) * stride, -stride)) {
    WebPPictureFree(&picture);
    *error = "out of memory for a frame of the WebP animation " + path_;
    return 0;
  }
  const int added = WebPAnimEncoderAdd(encoder_, &picture, (int)(start - groupStart_), &config);
  WebPPictureFree(&picture);
  if (!added) return EncoderFailed("encode a frame of", error);
  ++groupFrames_;
  previous_ = frame;
  return 1;
}

// The group's frames, as the encoder assembles them into a file of their own,
// go into ours as ANMF chunks; a group of one frame comes as a still picture,
// which becomes one.
int WebpAnimation::WriteGroup(uint32_t end, std::string* error) {
  WebPData data;
  WebPDataInit(&data);
  const int assembled = WebPAnimEncoderAdd(encoder_, nullptr, (int)(end - groupStart_), nullptr) &&
                        WebPAnimEncoderAssemble(encoder_, &data);
  if (!assembled) {
    WebPDataClear(&data);
    return EncoderFailed("encode", error);
  }
  WebPAnimEncoderDelete(encoder_);
  encoder_ = nullptr;
  bool tooLarge = false;
  auto append = [&](const void* bytes, size_t size) {
    tooLarge = file_.Size() + size > kLargestFile;
    return !tooLarge && file_.Write(bytes, size, error);
  };
  std::string still;  // the chunks of a still picture
  int written = 1;
  for (size_t at = 12; written && at + 8 <= data.size;) {
    const uint8_t* chunk = data.bytes + at;
    const uint32_t payload = Get32(chunk + 4);
    const size_t whole = 8 + (size_t)payload + (payload & 1);
    if (whole > data.size - at) break;
    if (memcmp(chunk, "VP8X", 4) == 0) {
      canvasFlags_ |= chunk[8] & kAlphaFlag;
    } else if (memcmp(chunk, "ANMF", 4) == 0) {
      written = append(chunk, whole);
    } else if (memcmp(chunk, "ALPH", 4) == 0 || memcmp(chunk, "VP8 ", 4) == 0 || memcmp(chunk, "VP8L", 4) == 0) {
      const bool alpha = memcmp(chunk, "ALPH", 4) == 0 ||
                         (memcmp(chunk, "VP8L", 4) == 0 && payload >= 5 && (Get32(chunk + 9) >> 28 & 1));
      if (alpha) canvasFlags_ |= kAlphaFlag;
      still.append((const char*)chunk, whole);
    }
    at += whole;
  }
  if (written && !still.empty()) {
    uint8_t frame[8 + 16] = {'A', 'N', 'M', 'F'};
    Put32(frame + 4, (uint32_t)(16 + still.size()));
    Put24(frame + 8 + 6, (uint32_t)window_.width - 1);
    Put24(frame + 8 + 9, (uint32_t)window_.height - 1);
    Put24(frame + 8 + 12, end - groupStart_);
    frame[8 + 15] = 0x02;  // whole frame: not blended, not disposed
    written = append(frame, sizeof frame) && append(still.data(), still.size());
  }
  WebPDataClear(&data);
  if (tooLarge) {
    *error = "a WebP file holds at most 4 GiB, and " + path_ +
             " would pass that: write a GIF or a folder of PNG frames (OUT ending in /), or a shorter preview";
  }
  return written;
}

int WebpAnimation::Finish(uint32_t end, std::string* error) {
  if (encoder_ != nullptr && !WriteGroup(end, error)) return 0;
  uint8_t header[kHeaderSize] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10};
  Put32(header + 4, (uint32_t)(file_.Size() - 8));
  header[20] = kAnimationFlag | canvasFlags_;
  Put24(header + 24, (uint32_t)window_.width - 1);
  Put24(header + 27, (uint32_t)window_.height - 1);
  uint8_t* anim = header + 30;
  memcpy(anim, "ANIM", 4);
  Put32(anim + 4, 6);
  Put32(anim + 8, 0xFF000000);  // background: opaque black, stored as blue, green, red, alpha
  Put16(anim + 12, 0);          // loops for ever
  return file_.WriteAt(0, header, sizeof header, error) && file_.Commit(error);
}
