// An animated WebP decoded by libwebp's own animation decoder: the frames as
// a player shows them.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct DecodedWebp {
  int32_t width = 0, height = 0;
  uint32_t loops = 0, background = 0;
  struct Frame {
    std::vector<uint8_t> rgb;  // top row first, 3 bytes a pixel
    uint32_t end;              // ms from the start when the next frame shows
    bool opaque;               // every pixel of the canvas has alpha 255
  };
  std::vector<Frame> frames;
};

// 1 with `decoded` filled, 0 with the decoder's complaint in `error`.
int DecodeWebp(const std::string& path, DecodedWebp* decoded, std::string* error);
