#include "kernel_timing.h"

#include "fpu_kernels.h"
#include "mmx_kernels.h"
#include "x87_control.h"

void SetUpKernelTiming(int32_t width, int32_t height, KernelTiming* t) {
  MakeWhirlWindow(width, height, &t->window);
  t->newPicture = RandomPicture(t->window, 1);
  t->oldPicture = RandomPicture(t->window, 2);
  t->frame = FilledPicture(t->window, 0);
  for (WhirlFamily family : {kFpuFamily, kMmxFamily}) {
    MakeFrameTables(500, 1000, 0, family, &t->tables[family]);
    WhirlFrame& f = t->frames[family];
    f.geometry = &t->window.geometry;
    f.distanceMap = t->window.distanceMap.data();
    f.tables = &t->tables[family];
    f.mmx = &t->window.mmx;
    SetFrameBuffers(&f, t->frame.data(), t->newPicture.data(), t->oldPicture.data());
  }
}

void RunTimedKernels(WhirlFamily family, KernelTiming* t) {
  X87ControlScope doublePrecision(kX87Precision53, 1);
  if (family == kMmxFamily) {
    BlendSquareMmx(&t->frames[family]);
    BlendSidesMmx(&t->frames[family]);
    ClearMmxState();
  } else {
    BlendSquareFpu(&t->frames[family]);
    BlendSidesFpu(&t->frames[family]);
  }
}
