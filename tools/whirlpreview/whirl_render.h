// The frames of a preview, drawn by the plug-in's own tables and kernels.
#pragma once
#include <stdint.h>

#include "whirl_family.h"
#include "whirl_test_support.h"

// The family's name on the command line: x87, mmx, sse2.
const char* PreviewFamilyName(WhirlFamily family);
// The arithmetic a family is held to: x87 the floating-point one (the FPU
// family's), MMX and SSE2 the integer one (the MMX family's).
WhirlFamily ArithmeticOf(WhirlFamily family);

// Draws the frame at `elapsed` ms into `frame`, which holds the frame before
// it (pixels a frame skips keep their colour): the family's tables and
// kernels, as whirl.dll makes one frame.
void RenderWhirlFrame(WhirlFamily family, const WhirlWindow& window, uint32_t elapsed, int32_t duration,
                      int counterClockwise, const Picture& oldPicture, const Picture& newPicture, Picture* frame);
// The same frame by the plain reference of the family's arithmetic.
void RenderReferenceFrame(WhirlFamily family, const WhirlWindow& window, uint32_t elapsed, int32_t duration,
                          int counterClockwise, const Picture& oldPicture, const Picture& newPicture,
                          Picture* frame);

// The first pixel, in reading order from the top left, where two frames
// differ.
struct PixelDifference {
  int found;
  int32_t x, y;  // column from the left, row from the top
  uint8_t first[3], second[3];  // blue, green, red
};
PixelDifference FirstDifference(const WhirlWindow& window, const Picture& first, const Picture& second);
