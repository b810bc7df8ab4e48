// What the kernels of one frame read and write, and the pixel access they
// share.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "frame_tables.h"
#include "mmx_constants.h"
#include "whirl_geometry.h"

struct WhirlFrame {
  const WhirlGeometry* geometry;
  const uint8_t* distanceMap;  // cx * cy ring indices
  const FrameTables* tables;
  const MmxConstants* mmx;     // MMX family only
  uint8_t* fadeBuffer;         // SSE2 family only: FadeBufferBytes, both pictures faded
  int32_t* fadedLevel;         // SSE2 family only: the level q the buffer holds, -1 for none
  uint8_t* outputCentre;       // pixel (cx, cy) of the frame buffer
  const uint8_t* newCentre;    // pixel (cx, cy) of the new picture
  intptr_t oldDelta;           // old picture address minus new picture address
};

// The SSE2 family's fade buffer: the rows 0 ... 2 cy - 1 of a picture, all
// that the kernels read.
inline size_t FadeBufferBytes(const WhirlGeometry* geometry) {
  return (size_t)(2 * geometry->cy) * (size_t)geometry->L;
}

// Sets up the addresses of a frame from the buffers' starts.
inline void SetFrameBuffers(WhirlFrame* frame, uint8_t* frameBits, const uint8_t* newBits,
                            const uint8_t* oldBits) {
  frame->outputCentre = frameBits + frame->geometry->CentreOffset;
  frame->newCentre = newBits + frame->geometry->CentreOffset;
  frame->oldDelta = (intptr_t)oldBits - (intptr_t)newBits;
}

// The four bytes at p, in one unaligned load.
inline uint32_t LoadWord(const uint8_t* p) {
  uint32_t word;
  memcpy(&word, p, sizeof word);
  return word;
}

// -limit < value < limit, in one unsigned comparison.
inline int InsideOpen(int32_t value, int32_t limit) {
  return (uint32_t)(value + limit - 1) < (uint32_t)(2 * limit - 1);
}
