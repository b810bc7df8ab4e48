/*
 * Finds which families of blending routines the processor can run and sends a frame through one of
 * them. RunWhirlKernels makes no test of the processor itself, so the family has to pass
 * WhirlFamilyRuns first.
 */
#include "whirl_kernels.h"

#include "detect_mmx.h"
#include "detect_sse2.h"
#include "fpu_kernels.h"
#include "mmx_kernels.h"
#include "sse2_kernels.h"
#include "x87_control.h"

int WhirlFamilyRuns(WhirlFamily family) {
  switch (family) {
    case kFpuFamily:
      return 1;
    case kMmxFamily:
      return DetectMmx();
    case kSse2Family:
      return DetectSse2();
  }
  return 0;
}

WhirlFamily FastestWhirlFamily() {
  if (WhirlFamilyRuns(kSse2Family)) return kSse2Family;
  if (WhirlFamilyRuns(kMmxFamily)) return kMmxFamily;
  return kFpuFamily;
}

static void RunFpuKernels(const WhirlFrame* frame) {
  // The scope's destructor puts the host's control word back once both blends are done.
  X87ControlScope doublePrecision(kX87Precision53, 1);
  BlendSquareFpu(frame);
  BlendSidesFpu(frame);
}

void RunWhirlKernels(WhirlFamily family, const WhirlFrame* frame) {
  switch (family) {
    case kFpuFamily:
      RunFpuKernels(frame);
      break;
    case kMmxFamily:
      BlendSquareMmx(frame);
      BlendSidesMmx(frame);
      // MMX registers share the x87 registers, so later floating-point code would fail without
      // this.
      ClearMmxState();
      break;
    case kSse2Family:
      FadePicturesSse2(frame);
      BlendSquareSse2(frame);
      BlendSidesSse2(frame);
      break;
  }
}
