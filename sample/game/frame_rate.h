// The frame rate of a transition, from the host's event calls: the plug-in
// calls them once before every frame, so n calls span n - 1 frames.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct FrameRate {
  uint32_t calls;
  double firstMs, lastMs;
};

void StartFrameRate(FrameRate* rate);
void CountFrameCall(FrameRate* rate, double nowMs);
// Frames a second in tenths, rounded; 0 until two calls lie apart in time.
int32_t FrameRateTenths(const FrameRate& rate);
// "title  12.3 fps", cut to fit size bytes.
void FrameRateTitle(const char* title, int32_t tenths, char* out, size_t size);
