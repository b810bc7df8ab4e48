/*
 * Reads a whole WebP file into memory and has libwebp compose each full canvas, which is copied
 * out as RGB with its end time and a note on its opacity. The file's bytes must stay alive until
 * the decoder is deleted, because libwebp does not copy them.
 */
#include "decoded_webp.h"

#include <fstream>
#include <sstream>

#include <webp/demux.h>

int DecodeWebp(const std::string& path, DecodedWebp* decoded, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  const std::string data = bytes.str();
  if (!file || data.empty()) {
    *error = "cannot read " + path;
    return 0;
  }
  WebPData webp = {(const uint8_t*)data.data(), data.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  // RGBA keeps the alpha byte, which the opacity check below needs.
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&webp, &options);
  if (decoder == nullptr) {
    *error = path + " is not an animated WebP libwebp decodes";
    return 0;
  }
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  *decoded = DecodedWebp();
  decoded->width = (int32_t)info.canvas_width;
  decoded->height = (int32_t)info.canvas_height;
  decoded->loops = info.loop_count;
  decoded->background = info.bgcolor;
  const size_t pixels = (size_t)info.canvas_width * info.canvas_height;
  int ok = 1;
  while (ok && WebPAnimDecoderHasMoreFrames(decoder)) {
    uint8_t* rgba = nullptr;
    int timestamp = 0;
    // rgba points into the decoder's own buffer, which the next call overwrites, hence the copy
    // for each frame.
    ok = WebPAnimDecoderGetNext(decoder, &rgba, &timestamp);
    if (!ok) break;
    DecodedWebp::Frame frame;
    frame.rgb.resize(pixels * 3);
    frame.end = (uint32_t)timestamp;
    frame.opaque = true;
    for (size_t i = 0; i < pixels; ++i) {
      for (int c = 0; c < 3; ++c) frame.rgb[3 * i + c] = rgba[4 * i + c];
      frame.opaque = frame.opaque && rgba[4 * i + 3] == 255;
    }
    decoded->frames.push_back(std::move(frame));
  }
  WebPAnimDecoderDelete(decoder);
  // After a failure, the frames decoded before it remain in `decoded`.
  if (!ok) *error = "libwebp cannot decode a frame of " + path;
  return ok;
}
