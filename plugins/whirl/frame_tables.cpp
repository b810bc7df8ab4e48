#include "frame_tables.h"

#include <math.h>
#include <string.h>

static const double kPi = 3.14159265358979323846;
// Single-precision values of 2 pi and pi / 64, widened.
static const double kTurnSingle = (double)6.2831855f;
static const double kRingStep = (double)0.049087387f;

FrameParameters ComputeFrameParameters(uint32_t e, int32_t duration, int counterClockwise) {
  FrameParameters f;
  f.h = e >> 1;
  f.p = (double)f.h / (double)duration;
  f.q = (int32_t)nearbyint(512.0 * f.p);
  f.theta = kPi * f.p;
  f.m = 1.0 - cos(f.theta);
  f.A = kPi * (sin(f.theta) - f.m);
  f.B = kTurnSingle * f.m + f.A;
  if (counterClockwise) {
    f.A = -f.A;
    f.B = -f.B;
  }
  return f;
}

static void SetRing(int r, double angle, WhirlFamily family, RingTable* cosTable, RingTable* sinTable) {
  const double c = cos(angle);
  const double s = sin(angle);
  if (family != kFpuFamily) {
    cosTable->mmx[r] = (int32_t)nearbyint(16384.0 * c);
    sinTable->mmx[r] = (int32_t)nearbyint(16384.0 * s);
  } else {
    cosTable->fpu[r] = (float)c;
    sinTable->fpu[r] = (float)s;
  }
}

// Entries are 32 bits in either encoding.
static void CopyRing(int to, int from, RingTable* cosTable, RingTable* sinTable) {
  memcpy(&cosTable->mmx[to], &cosTable->mmx[from], sizeof cosTable->mmx[0]);
  memcpy(&sinTable->mmx[to], &sinTable->mmx[from], sizeof sinTable->mmx[0]);
}

void BuildRingTables(double A, double B, WhirlFamily family, RingTable* cosTable, RingTable* sinTable) {
  // The ripple is A sin(r pi / 64), symmetric about rings 32 and 96, so 33
  // sines give all 129 rings. The angle steps are summed in double, where
  // every partial sum is exact.
  double ringAngle = 0.0;
  for (int k = 0; k <= 32; ++k) {
    const double ripple = A * sin(ringAngle);
    SetRing(k, B + ripple, family, cosTable, sinTable);
    SetRing(64 + k, B - ripple, family, cosTable, sinTable);
    ringAngle += kRingStep;
  }
  for (int k = 0; k <= 32; ++k) {
    CopyRing(128 - k, 64 + k, cosTable, sinTable);
    CopyRing(64 - k, k, cosTable, sinTable);
  }
}

void BuildFadeTables(int32_t q, uint8_t* newWeights, uint8_t* oldWeights) {
  // One accumulator carries v * q in its high half and v * (256 - q) in its
  // low half; the low half never exceeds 65280, so it never carries over.
  const uint32_t step = (uint32_t)q * 65536u + (uint32_t)(256 - q);
  uint32_t sum = 0;
  for (int v = 0; v < 256; ++v) {
    newWeights[v] = (uint8_t)(sum >> 24);
    oldWeights[v] = (uint8_t)(sum >> 8);
    sum += step;
  }
}

void BuildFrameTables(uint32_t e, int32_t duration, int counterClockwise, WhirlFamily family, FrameTables* t) {
  const FrameParameters f = ComputeFrameParameters(e, duration, counterClockwise);
  BuildRingTables(f.A, f.B, family, &t->CosTable, &t->SinTable);
  t->q = f.q;
}
