/*
 * Keeps a call count with the first and last times, and turns them into a rate and a title text.
 * StartFrameRate has to come first, as a count of 0 marks the call that sets firstMs.
 */
#include "frame_rate.h"

#include <string.h>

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
  // 31 calls over 1000 ms span 30 frames: 30 * 10000 / 1000 gives 300 tenths.
  return (int32_t)((rate.calls - 1) * 10000.0 / span + 0.5);
}

// By hand, so that the game links no formatted printing.
void FrameRateTitle(const char* title, int32_t tenths, char* out, size_t size) {
  char rate[32];
  char* p = rate + sizeof rate;
  *--p = 0;
  // Built backwards from the buffer's end.
  p -= 6;
  memcpy(p, ".0 fps", 6);
  p[1] = (char)('0' + (uint32_t)tenths % 10);
  uint32_t whole = (uint32_t)tenths / 10;
  do {
    *--p = (char)('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  p -= 2;
  memcpy(p, "  ", 2);
  if (size == 0) return;
  size_t n = 0;
  for (const char* parts[2] = {title, p}, **part = parts; part != parts + 2; ++part)
    for (const char* c = *part; *c && n + 1 < size; ++c) out[n++] = *c;
  out[n] = 0;
}
