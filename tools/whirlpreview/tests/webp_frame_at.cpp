// webp_frame_at FILE.webp MS OUT.rgb: writes the frame of an animated WebP
// that shows at MS ms, decoded by libwebp, as raw RGB (top row first).
#include <stdio.h>
#include <stdlib.h>

#include "decoded_webp.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: webp_frame_at FILE.webp MS OUT.rgb\n");
    return 2;
  }
  DecodedWebp webp;
  std::string error;
  if (!DecodeWebp(argv[1], &webp, &error)) {
    fprintf(stderr, "webp_frame_at: %s\n", error.c_str());
    return 1;
  }
  const unsigned long at = strtoul(argv[2], NULL, 10);
  for (const DecodedWebp::Frame& frame : webp.frames) {
    if (at >= frame.end) continue;
    FILE* out = fopen(argv[3], "wb");
    const int ok = out != NULL && fwrite(frame.rgb.data(), 1, frame.rgb.size(), out) == frame.rgb.size();
    if (out == NULL || fclose(out) != 0 || !ok) {
      fprintf(stderr, "webp_frame_at: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  fprintf(stderr, "webp_frame_at: %s ends before %lu ms\n", argv[1], at);
  return 1;
}
