#include "frame_rate.h"

#include <stdio.h>

void StartFrameRate(FrameRate* rate) {
  rate->calls = 0;
  rate->firstMs = rate->lastMs = 0;
}

void CountFrameCall(FrameRate* rate, double nowMs) {
  if (rate->calls++ == 0) rate->firstMs = nowMs;
  rate->lastMs = nowMs;
}

int32_t FrameRateTenths(const FrameRate& rate) {
  const double span = rate.lastMs - rate.firstMs;
  if (rate.calls < 2 || span <= 0) return 0;
  return (int32_t)((rate.calls - 1) * 10000.0 / span + 0.5);
}

void FrameRateTitle(const char* title, int32_t tenths, char* out, size_t size) {
  snprintf(out, size, "%s  %ld.%ld fps", title, (long)(tenths / 10), (long)(tenths % 10));
}
