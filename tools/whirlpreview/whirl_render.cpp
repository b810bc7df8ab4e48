/*
 * Draws single whirl frames in two ways and finds where two frames part. Both ways build tables
 * for the elapsed time and then paint over the caller's frame, one with the family's kernels, the
 * other with the reference for its arithmetic. FirstDifference can then compare the results.
 */
#include "whirl_render.h"

#include <string.h>

#include "frame_tables.h"

const char* PreviewFamilyName(WhirlFamily family) {
  // Indexed by the enum value, so the order must follow WhirlFamily.
  static const char* const names[] = {"x87", "mmx", "sse2"};
  return names[family];
}

WhirlFamily ArithmeticOf(WhirlFamily family) { return family == kFpuFamily ? kFpuFamily : kMmxFamily; }

void RenderWhirlFrame(WhirlFamily family, const WhirlWindow& w, uint32_t elapsed, int32_t duration,
                      int counterClockwise, const Picture& oldPicture, const Picture& newPicture, Picture* frame) {
  FrameTables tables;
  MakeFrameTables(elapsed, duration, counterClockwise, family, &tables);
  // The new picture goes before the old one here, the reverse of this function's own parameters;
  // both have the same type, so a swap would still compile.
  RunKernels(family, w, tables, frame, newPicture, oldPicture);
}

void RenderReferenceFrame(WhirlFamily family, const WhirlWindow& w, uint32_t elapsed, int32_t duration,
                          int counterClockwise, const Picture& oldPicture, const Picture& newPicture,
                          Picture* frame) {
  FrameTables tables;
  MakeFrameTables(elapsed, duration, counterClockwise, ArithmeticOf(family), &tables);
  RunReference(ArithmeticOf(family), w, tables, frame, newPicture, oldPicture);
}

PixelDifference FirstDifference(const WhirlWindow& w, const Picture& first, const Picture& second) {
  PixelDifference d;
  memset(&d, 0, sizeof d);
  for (int32_t y = 0; y < w.height; ++y) {
    // Rows are stored bottom up.
    const size_t row = (size_t)(w.height - 1 - y) * w.geometry.L;
    for (int32_t x = 0; x < w.width; ++x) {
      const size_t at = row + 3 * (size_t)x;
      if (memcmp(&first[at], &second[at], 3) == 0) continue;
      d.found = 1;
      d.x = x;
      d.y = y;
      memcpy(d.first, &first[at], 3);
      memcpy(d.second, &second[at], 3);
      return d;
    }
  }
  return d;
}
