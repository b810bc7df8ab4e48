// The kernels written plainly: a walk by pixel coordinates over the placement
// tables, the turned offsets straight from their definitions, the cross-fade
// through the weight tables. The optimised families are held to these.
#pragma once
#include <stdint.h>

#include "frame_tables.h"
#include "whirl_family.h"
#include "whirl_geometry.h"

struct TurnedOffsets {
  int32_t X, Y;    // the offset turned by the ring's angle
  int32_t X2, Y2;  // the side kernel's second pair
};

// The turned offsets of visit (i, j) with the family's cosine and sine of its
// ring, as the square kernel or the side kernel forms them. The MMX and SSE2
// families share their arithmetic.
TurnedOffsets ReferenceTurnSquare(WhirlFamily family, int32_t i, int32_t j, const RingTable& cosTable,
                                  const RingTable& sinTable, int ring);
TurnedOffsets ReferenceTurnSides(WhirlFamily family, int32_t i, int32_t j, const RingTable& cosTable,
                                 const RingTable& sinTable, int ring);

struct ReferencePictures {
  int32_t width, height;
  uint8_t* frame;
  const uint8_t* newPicture;
  const uint8_t* oldPicture;
};

void ReferenceBlendSquare(WhirlFamily family, const WhirlGeometry& g, const uint8_t* distanceMap,
                          const FrameTables& tables, const ReferencePictures& pictures);
void ReferenceBlendSides(WhirlFamily family, const WhirlGeometry& g, const uint8_t* distanceMap,
                         const FrameTables& tables, const ReferencePictures& pictures);

// The exact ring index: the integer nearest to sqrt(i*i + j*j), modulo 128.
uint8_t ReferenceRingIndex(int32_t i, int32_t j);
