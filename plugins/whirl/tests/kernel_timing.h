// One mid-transition frame (duration 1000, e = 500) of each family, set up
// once so that only the kernels are timed.
#pragma once
#include "whirl_frame.h"
#include "whirl_test_support.h"

struct KernelTiming {
  WhirlWindow window;
  Picture newPicture, oldPicture, frame;
  std::vector<uint8_t> fadeBuffer;
  int32_t fadedLevel;
  FrameTables tables[kWhirlFamilyCount];  // by WhirlFamily
  WhirlFrame frames[kWhirlFamilyCount];
};

void SetUpKernelTiming(int32_t width, int32_t height, KernelTiming* timing);
// BlendSquare and BlendSides of one family (and EMMS after the MMX family),
// each run at a new fade level. The family must run on this processor.
void RunTimedKernels(WhirlFamily family, KernelTiming* timing);
// The SSE2 family's fade of both pictures alone, at a new fade level.
void RunTimedSse2Fade(KernelTiming* timing);
