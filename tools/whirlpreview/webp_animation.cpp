#include "webp_animation.h"

#include <string.h>

#include <algorithm>
#include <thread>

#include <webp/encode.h>
#include <webp/mux.h>

// About two million pixels a group bound the memory a group takes, raw and
// encoded; the whirl changes nearly every pixel of every frame, so a whole
// frame now and then costs little.
static const size_t kPixelsPerGroup = 2000000;
static const size_t kMostFramesPerGroup = 64;
static const unsigned kMostThreads = 4;

// The file: RIFF header, VP8X (canvas), ANIM (background, loops), then one
// ANMF chunk a frame.
static const size_t kHeaderSize = 12 + 18 + 14;
static const uint8_t kAnimationFlag = 0x02, kAlphaFlag = 0x10;
// RIFF counts its size in 32 bits.
static const uint64_t kLargestFile = 0xFFFFFFFEull;
// Opaque black, as the plug-in's new frame buffer; stored as blue, green,
// red, alpha.
static const uint32_t kBackground = 0xFF000000;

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
static uint32_t Get32(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | (uint32_t)at[3] << 24; }

WebpAnimation::WebpAnimation(const WhirlWindow& window) : window_(window) {
  framesPerGroup_ = std::min(kMostFramesPerGroup,
                             std::max((size_t)2, kPixelsPerGroup / ((size_t)window.width * window.height)));
  groupsAtOnce_ = std::max(1u, std::min(kMostThreads, std::thread::hardware_concurrency()));
}

WebpAnimation::~WebpAnimation() {
  for (std::future<EncodedGroup>& group : underWay_) group.wait();
}

int WebpAnimation::Open(const std::string& path, std::string* error) {
  path_ = path;
  uint8_t header[kHeaderSize] = {0};
  return file_.Open(path, error) && file_.Write(header, sizeof header, error);
}

int WebpAnimation::AddFrame(const Picture& frame, uint32_t start, std::string* error) {
  if (!group_.frames.empty() && frame == group_.frames.back()) return 1;
  // A group is sent when the next frame, which ends its last, comes.
  if (group_.frames.size() == framesPerGroup_ && !SendGroup(start, error)) return 0;
  group_.frames.push_back(frame);
  group_.starts.push_back(start);
  return 1;
}

int WebpAnimation::SendGroup(uint32_t end, std::string* error) {
  if (underWay_.size() == groupsAtOnce_ && !WriteOldestGroup(error)) return 0;
  Group group;
  std::swap(group, group_);
  underWay_.push_back(std::async(std::launch::async, [this, group, end]() { return Encode(window_, group, end); }));
  return 1;
}

int WebpAnimation::WriteOldestGroup(std::string* error) {
  EncodedGroup group = underWay_.front().get();
  underWay_.pop_front();
  if (!group.ok) {
    *error = "cannot encode the WebP animation " + path_ + ": " + group.error;
    return 0;
  }
  alpha_ = alpha_ || group.alpha;
  if (file_.Size() + group.chunks.size() > kLargestFile) {
    *error = "a WebP file holds at most 4 GiB, and " + path_ +
             " would pass that: write a GIF or a folder of PNG frames (OUT ending in /), or a shorter preview";
    return 0;
  }
  return file_.Write(group.chunks.data(), group.chunks.size(), error);
}

int WebpAnimation::Finish(uint32_t end, std::string* error) {
  if (!group_.frames.empty() && !SendGroup(end, error)) return 0;
  while (!underWay_.empty()) {
    if (!WriteOldestGroup(error)) return 0;
  }
  uint8_t header[kHeaderSize] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10};
  Put32(header + 4, (uint32_t)(file_.Size() - 8));
  header[20] = kAnimationFlag | (alpha_ ? kAlphaFlag : 0);
  Put24(header + 24, (uint32_t)window_.width - 1);
  Put24(header + 27, (uint32_t)window_.height - 1);
  uint8_t* anim = header + 30;
  memcpy(anim, "ANIM", 4);
  Put32(anim + 4, 6);
  Put32(anim + 8, kBackground);
  Put16(anim + 12, 0);  // loops for ever
  return file_.WriteAt(0, header, sizeof header, error) && file_.Commit(error);
}

// The encoder assembles a group into a file of its own; its frames become
// ours. A group of one frame comes as a still picture, which becomes a frame.
static void TakeFrames(const WebPData& data, const WhirlWindow& window, uint32_t duration,
                       WebpAnimation::EncodedGroup* group) {
  std::string still;  // the chunks of a still picture
  for (size_t at = 12; at + 8 <= data.size;) {
    const uint8_t* chunk = data.bytes + at;
    const uint32_t payload = Get32(chunk + 4);
    const size_t whole = 8 + (size_t)payload + (payload & 1);
    if (whole > data.size - at) break;
    if (memcmp(chunk, "VP8X", 4) == 0) {
      group->alpha = group->alpha || (chunk[8] & kAlphaFlag);
    } else if (memcmp(chunk, "ANMF", 4) == 0) {
      group->chunks.append((const char*)chunk, whole);
    } else if (memcmp(chunk, "ALPH", 4) == 0 || memcmp(chunk, "VP8 ", 4) == 0 || memcmp(chunk, "VP8L", 4) == 0) {
      // VP8L says in its header whether it uses alpha.
      const bool alpha = memcmp(chunk, "ALPH", 4) == 0 ||
                         (memcmp(chunk, "VP8L", 4) == 0 && payload >= 5 && (Get32(chunk + 9) >> 28 & 1));
      group->alpha = group->alpha || alpha;
      still.append((const char*)chunk, whole);
    }
    at += whole;
  }
  if (still.empty()) return;
  uint8_t frame[8 + 16] = {'A', 'N', 'M', 'F'};
  Put32(frame + 4, (uint32_t)(16 + still.size()));
  Put24(frame + 8 + 6, (uint32_t)window.width - 1);
  Put24(frame + 8 + 9, (uint32_t)window.height - 1);
  Put24(frame + 8 + 12, duration);
  frame[8 + 15] = 0x02;  // whole frame: not blended, not disposed
  group->chunks.append((const char*)frame, sizeof frame);
  group->chunks += still;
}

WebpAnimation::EncodedGroup WebpAnimation::Encode(const WhirlWindow& window, const Group& group, uint32_t end) {
  EncodedGroup encoded = {0, "", "", false};
  WebPAnimEncoderOptions options;
  WebPConfig config;
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config)) {
    encoded.error = "this libwebp is not the one whirlpreview was built with";
    return encoded;
  }
  options.anim_params.loop_count = 0;
  options.anim_params.bgcolor = kBackground;
  options.minimize_size = 0;
  options.allow_mixed = 0;  // every frame lossless
  options.kmin = 0;         // no whole frame but the first
  options.kmax = 0;
  config.lossless = 1;
  config.exact = 1;  // the colour under transparent pixels as it is
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(window.width, window.height, &options);
  if (encoder == nullptr) {
    encoded.error = "out of memory";
    return encoded;
  }
  const uint32_t groupStart = group.starts.front();
  int ok = 1;
  for (size_t k = 0; ok && k < group.frames.size(); ++k) {
    WebPPicture picture;
    ok = WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = window.width;
    picture.height = window.height;
    // The buffer's rows run bottom up: the top row is the last, read backwards.
    const int stride = (int)window.geometry.L;
    ok = ok && WebPPictureImportBGR(&picture, group.frames[k].data() + (size_t)(window.height - 1) * stride, -stride);
    ok = ok && WebPAnimEncoderAdd(encoder, &picture, (int)(group.starts[k] - groupStart), &config);
    WebPPictureFree(&picture);
  }
  WebPData data;
  WebPDataInit(&data);
  ok = ok && WebPAnimEncoderAdd(encoder, nullptr, (int)(end - groupStart), nullptr) &&
       WebPAnimEncoderAssemble(encoder, &data);
  if (ok) {
    TakeFrames(data, window, end - groupStart, &encoded);
    encoded.ok = 1;
  } else {
    const char* reason = WebPAnimEncoderGetError(encoder);
    encoded.error = reason != nullptr && *reason ? reason : "out of memory";
  }
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return encoded;
}
