// The per-frame tables of the transition: the turn of every ring and the
// cross-fade weights.
#pragma once
#include <stdint.h>

#include "whirl_family.h"

const int32_t kRingCount = 129;  // one full period of the ripple: rings 0 ... 128

// Cosine or sine of each ring's turn angle, in the encoding of the kernel
// family: single-precision values for the FPU family, 16384 times the value
// rounded to an integer for the MMX and SSE2 families.
union RingTable {
  float fpu[kRingCount];
  int32_t mmx[kRingCount];
};

struct FrameParameters {
  uint32_t h;    // half the elapsed milliseconds
  double p;      // h / duration, 0 ... 1/2
  int32_t q;     // fade level 0 ... 256
  double theta;  // pi * p
  double m;      // 1 - cos theta
  double A;      // ripple amplitude (negated when turning counter-clockwise)
  double B;      // base turn angle (likewise)
};

// The MMX and SSE2 kernels fade by the level q itself; the x87 kernels build
// the weight tables floor(v * q / 256) and floor(v * (256 - q) / 256), which
// give the same bytes, from q for themselves (BuildFadeTables).
struct FrameTables {
  RingTable CosTable;
  RingTable SinTable;
  int32_t q;
};

// e: elapsed milliseconds, 0 <= e <= duration; duration > 0.
FrameParameters ComputeFrameParameters(uint32_t e, int32_t duration, int counterClockwise);
void BuildRingTables(double A, double B, WhirlFamily family, RingTable* cosTable, RingTable* sinTable);
void BuildFadeTables(int32_t q, uint8_t* newWeights, uint8_t* oldWeights);

// All of a frame's tables for the family. On the x87 the caller sets 53-bit
// precision and rounding to nearest around the call.
void BuildFrameTables(uint32_t e, int32_t duration, int counterClockwise, WhirlFamily family, FrameTables* tables);
