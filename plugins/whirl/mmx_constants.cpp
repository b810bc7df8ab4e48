/*
 * Packs the window geometry into vectors of four 16-bit lanes, the form an MMX register takes.
 */
#include "mmx_constants.h"

static void SetLanes(int16_t* lanes, int32_t a, int32_t b, int32_t c, int32_t d) {
  // The casts keep only 16 bits, so L must fit too.
  lanes[0] = (int16_t)a;
  lanes[1] = (int16_t)b;
  lanes[2] = (int16_t)c;
  lanes[3] = (int16_t)d;
}

void BuildMmxConstants(const WhirlGeometry* g, MmxConstants* k) {
  const int32_t cx = g->cx, cy = g->cy, dx = g->dx, L = g->L;
  SetLanes(k->MmxLimitHigh, cx, cy, cy, cx);
  // Lowest value that passes: with cx = 400, X passes from -399 to 399.
  SetLanes(k->MmxLimitLow, 1 - cx, 1 - cy, 1 - cy, 1 - cx);
  SetLanes(k->MmxSquareRowStep, -1, -cy, 1, -cy);
  SetLanes(k->MmxSquareOffsets, 3, L, -L, 3);
  SetLanes(k->MmxSideRowStep, -1, -dx, 1, -dx);
  SetLanes(k->MmxSideOffsets, 3, L, L, 3);
  SetLanes(k->MmxSideStart, 0, cy, 0, cy);
}
