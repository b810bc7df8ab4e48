/*
 * Sets up one frame per kernel family over shared pictures, one output picture and one fade
 * buffer, then runs the kernels on them. The frames point into the KernelTiming itself, so set it
 * up before the first run and do not move or copy it afterwards.
 */
#include "kernel_timing.h"

#include "sse2_kernels.h"
#include "whirl_kernels.h"

void SetUpKernelTiming(int32_t width, int32_t height, KernelTiming* t) {
  MakeWhirlWindow(width, height, &t->window);
  t->newPicture = RandomPicture(t->window, 1);
  t->oldPicture = RandomPicture(t->window, 2);
  t->frame = FilledPicture(t->window, 0);
  t->fadeBuffer.assign(FadeBufferBytes(&t->window.geometry), 0);
  for (WhirlFamily family : {kFpuFamily, kMmxFamily, kSse2Family}) {
    MakeFrameTables(500, 1000, 0, family, &t->tables[family]);
    WhirlFrame& f = t->frames[family];
    f.geometry = &t->window.geometry;
    f.distanceMap = t->window.distanceMap.data();
    f.tables = &t->tables[family];
    f.mmx = &t->window.mmx;
    f.fadeBuffer = t->fadeBuffer.data();
    f.fadedLevel = &t->fadedLevel;
    SetFrameBuffers(&f, t->frame.data(), t->newPicture.data(), t->oldPicture.data());
  }
}

void RunTimedKernels(WhirlFamily family, KernelTiming* t) {
  // Without this reset a repeated run would find the fade buffer already at its level and leave
  // the fade out of the measurement.
  t->fadedLevel = -1;
  RunWhirlKernels(family, &t->frames[family]);
}

void RunTimedSse2Fade(KernelTiming* t) {
  t->fadedLevel = -1;
  FadePicturesSse2(&t->frames[kSse2Family]);
}
