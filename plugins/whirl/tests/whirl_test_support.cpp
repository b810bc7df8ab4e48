/*
 * Builds windows, pictures and frame tables, passes one frame through a family's optimised kernels
 * or through the reference, and counts the pixel bytes in which two results differ. The window
 * comes first: pictures take their row length from its geometry, and both runs read its distance
 * map. The Run functions taking Picture objects only unwrap them for the At variants, which do the
 * work on raw pointers.
 */
#include "whirl_test_support.h"

#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "distance_map.h"
#include "whirl_frame.h"
#include "whirl_kernels.h"
#include "x87_control.h"

void MakeWhirlWindow(int32_t width, int32_t height, WhirlWindow* w) {
  w->width = width;
  w->height = height;
  DeriveWhirlGeometry(width, height, &w->geometry);
  memset(&w->mmx, 0, sizeof w->mmx);
  BuildMmxConstants(&w->geometry, &w->mmx);
  memset(w->squareTable, 0, sizeof w->squareTable);
  // One byte per pair of offsets from the centre in a single quadrant: a 20 x 14 window has cx =
  // 10 and cy = 7, so 70 bytes. The geometry must be derived before this.
  w->distanceMap.assign((size_t)w->geometry.cx * w->geometry.cy, 0);
  // Holds until the function returns, so the map is filled under this precision.
  X87ControlScope singlePrecision(kX87Precision24, 0);
  FillDistanceMap(w->distanceMap.data(), w->geometry.cx, w->geometry.cy, w->squareTable);
}

Picture RandomPicture(const WhirlWindow& w, uint32_t seed) {
  std::mt19937 random(seed);
  Picture p((size_t)w.geometry.L * w.height);
  // Keeps the low eight bits of each draw. The row padding is random too, so comparing whole
  // pictures also shows a stray write there.
  for (uint8_t& byte : p) byte = (uint8_t)random();
  return p;
}

Picture CoordinatePicture(const WhirlWindow& w) {
  Picture p((size_t)w.geometry.L * w.height, 0);
  for (int32_t v = 0; v < w.height; ++v) {
    for (int32_t u = 0; u < w.width; ++u) {
      uint8_t* pixel = &p[(size_t)v * w.geometry.L + 3 * u];
      pixel[0] = (uint8_t)u;
      pixel[1] = (uint8_t)v;
      // The high bits of u take the low half and those of v the high half: (300, 513) gives 44, 1
      // and 0x21. Places stay distinct while both coordinates are below 4096.
      pixel[2] = (uint8_t)((u >> 8) | (v >> 8) << 4);
    }
  }
  return p;
}

Picture FilledPicture(const WhirlWindow& w, uint8_t byte) { return Picture((size_t)w.geometry.L * w.height, byte); }

void MakeFrameTables(uint32_t e, int32_t duration, int counterClockwise, WhirlFamily family, FrameTables* tables) {
  X87ControlScope doublePrecision(kX87Precision53, 1);
  BuildFrameTables(e, duration, counterClockwise, family, tables);
}

void MakeUniformTables(double c, double s, int32_t q, WhirlFamily family, FrameTables* t) {
  for (int r = 0; r < kRingCount; ++r) {
    // The integer families share one table format, rounded to the nearest 1/16384: a cosine of 0.5
    // becomes 8192.
    if (family != kFpuFamily) {
      t->CosTable.mmx[r] = (int32_t)lround(16384.0 * c);
      t->SinTable.mmx[r] = (int32_t)lround(16384.0 * s);
    } else {
      t->CosTable.fpu[r] = (float)c;
      t->SinTable.fpu[r] = (float)s;
    }
  }
  t->q = q;
}

void RunKernels(WhirlFamily family, const WhirlWindow& w, const FrameTables& tables, Picture* frame,
                const Picture& newPicture, const Picture& oldPicture) {
  RunKernelsAt(family, w, tables, frame->data(), newPicture.data(), oldPicture.data());
}

void RunReference(WhirlFamily family, const WhirlWindow& w, const FrameTables& tables, Picture* frame,
                  const Picture& newPicture, const Picture& oldPicture) {
  RunReferenceAt(family, w, tables, frame->data(), newPicture.data(), oldPicture.data());
}

void RunKernelsAt(WhirlFamily family, const WhirlWindow& w, const FrameTables& tables, uint8_t* frame,
                  const uint8_t* newBits, const uint8_t* oldBits) {
  WhirlFrame f;
  f.geometry = &w.geometry;
  f.distanceMap = w.distanceMap.data();
  f.tables = &tables;
  f.mmx = &w.mmx;
  // Exactly the buffer's size, so that the sanitizers see any read past it.
  thread_local std::vector<uint8_t> fadeBuffer;
  fadeBuffer.resize(FadeBufferBytes(&w.geometry));
  f.fadeBuffer = fadeBuffer.data();
  // The buffer outlives the call and resizing keeps old bytes, so each call starts at -1 to have
  // its own pictures faded.
  int32_t fadedLevel = -1;
  f.fadedLevel = &fadedLevel;
  SetFrameBuffers(&f, frame, newBits, oldBits);
  RunWhirlKernels(family, &f);
}

void RunReferenceAt(WhirlFamily family, const WhirlWindow& w, const FrameTables& tables, uint8_t* frame,
                    const uint8_t* newBits, const uint8_t* oldBits) {
  const ReferencePictures pictures = {w.width, w.height, frame, newBits, oldBits};
  ReferenceBlendSquare(family, w.geometry, w.distanceMap.data(), tables, pictures);
  ReferenceBlendSides(family, w.geometry, w.distanceMap.data(), tables, pictures);
}

int CountDifferentBytes(const WhirlWindow& w, const uint8_t* a, const uint8_t* b) {
  int count = 0;
  for (int32_t v = 0; v < w.height; ++v) {
    const size_t row = (size_t)v * w.geometry.L;
    // Stops after the last pixel: at width 641 it compares 1923 bytes of each row, whatever L
    // adds.
    for (int32_t x = 0; x < 3 * w.width; ++x) count += a[row + x] != b[row + x];
  }
  return count;
}

const char* FamilyName(WhirlFamily family) {
  switch (family) {
    case kFpuFamily:
      return "FPU";
    case kMmxFamily:
      return "MMX";
    case kSse2Family:
      return "SSE2";
  }
  return "?";
}
