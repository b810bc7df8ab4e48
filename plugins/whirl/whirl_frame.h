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
  uint8_t* outputCentre;       // pixel (cx, cy) of the frame buffer
  const uint8_t* newCentre;    // pixel (cx, cy) of the new picture
  intptr_t oldDelta;           // old picture address minus new picture address
};

// Sets up the addresses of a frame from the buffers' starts.
inline void SetFrameBuffers(WhirlFrame* frame, uint8_t* frameBits, const uint8_t* newBits,
                            const uint8_t* oldBits) {
  frame->outputCentre = frameBits + frame->geometry->CentreOffset;
  frame->newCentre = newBits + frame->geometry->CentreOffset;
  frame->oldDelta = (intptr_t)oldBits - (intptr_t)newBits;
}

// A pixel's three bytes (blue, green, red) in the low 24 bits.
inline uint32_t LoadPixel(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
}
// The four bytes at p, in one unaligned load.
inline uint32_t LoadWord(const uint8_t* p) {
  uint32_t word;
  memcpy(&word, p, sizeof word);
  return word;
}
// Source pixels in one load each. The placement tests keep the first pixel
// of a pair off column 0 and its mirror off the last column, so the byte
// before the one and the byte after the other are still pixel bytes of the
// same row: (pixel << 8 | byte before) and (byte after << 24 | pixel).
inline uint32_t LoadPixelWithByteBefore(const uint8_t* p) { return LoadWord(p - 1); }
inline uint32_t LoadPixelWithByteAfter(const uint8_t* p) { return LoadWord(p); }
inline void StorePixel(uint8_t* p, uint32_t pixel) {
  const uint16_t low = (uint16_t)pixel;
  memcpy(p, &low, sizeof low);
  p[2] = (uint8_t)(pixel >> 16);
}
// The old picture's pixel at the place of a new picture's pixel. The pictures
// are separate objects, so the step between them is taken on addresses.
inline const uint8_t* OldPixel(const uint8_t* newPixel, intptr_t oldDelta) {
  return (const uint8_t*)((uintptr_t)newPixel + (uintptr_t)oldDelta);
}

// -limit < value < limit, in one unsigned comparison.
inline int InsideOpen(int32_t value, int32_t limit) {
  return (uint32_t)(value + limit - 1) < (uint32_t)(2 * limit - 1);
}
