// The packed constants of the MMX kernels: four signed 16-bit lanes each,
// lane 0 first. The kernels, walking both areas the side kernel's way, read
// only MmxLimitHigh, MmxLimitLow and MmxSideOffsets.
#pragma once
#include <stdint.h>

#include "whirl_geometry.h"

struct MmxConstants {
  alignas(8) int16_t MmxLimitHigh[4];
  alignas(8) int16_t MmxLimitLow[4];
  alignas(8) int16_t MmxSquareRowStep[4];
  alignas(8) int16_t MmxSquareOffsets[4];
  alignas(8) int16_t MmxSideRowStep[4];
  alignas(8) int16_t MmxSideOffsets[4];
  alignas(8) int16_t MmxSideStart[4];
};

void BuildMmxConstants(const WhirlGeometry* geometry, MmxConstants* constants);
