// Windows, pictures and frames for the whirl tests.
#pragma once
#include <stdint.h>

#include <vector>

#include "frame_tables.h"
#include "mmx_constants.h"
#include "reference_kernels.h"
#include "whirl_geometry.h"

typedef std::vector<uint8_t> Picture;  // L * H bytes, bottom row first

// Everything the kernels of one window size read besides the frame tables.
struct WhirlWindow {
  int32_t width, height;
  WhirlGeometry geometry;
  MmxConstants mmx;
  std::vector<uint8_t> distanceMap;
  uint32_t squareTable[kSquareTableSize];
};

void MakeWhirlWindow(int32_t width, int32_t height, WhirlWindow* window);

Picture RandomPicture(const WhirlWindow& window, uint32_t seed);
// Every pixel (u, v) tells its place: blue = u, green = v, red = the high bits.
Picture CoordinatePicture(const WhirlWindow& window);
Picture FilledPicture(const WhirlWindow& window, uint8_t byte);

// The frame tables for elapsed time e, built in the arithmetic the plug-in
// uses (53-bit x87 precision where that matters).
void MakeFrameTables(uint32_t e, int32_t duration, int counterClockwise, WhirlFamily family, FrameTables* tables);
// Tables that turn every ring by the same angle, given by its cosine and sine.
void MakeUniformTables(double c, double s, int32_t q, WhirlFamily family, FrameTables* tables);

// One frame by the family's optimised kernels or by the reference.
void RunKernels(WhirlFamily family, const WhirlWindow& window, const FrameTables& tables, Picture* frame,
                const Picture& newPicture, const Picture& oldPicture);
void RunReference(WhirlFamily family, const WhirlWindow& window, const FrameTables& tables, Picture* frame,
                  const Picture& newPicture, const Picture& oldPicture);
// The same with buffers the caller placed (L * H bytes each), so that the old
// picture can lie below or above the new one.
void RunKernelsAt(WhirlFamily family, const WhirlWindow& window, const FrameTables& tables, uint8_t* frame,
                  const uint8_t* newBits, const uint8_t* oldBits);
void RunReferenceAt(WhirlFamily family, const WhirlWindow& window, const FrameTables& tables, uint8_t* frame,
                    const uint8_t* newBits, const uint8_t* oldBits);

// How many bytes of the pixels (not the row padding) differ.
int CountDifferentBytes(const WhirlWindow& window, const uint8_t* a, const uint8_t* b);

const char* FamilyName(WhirlFamily family);
