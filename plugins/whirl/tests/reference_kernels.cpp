/*
 * Each blend walks the visits (i, j), looks up the visit's ring in the distance map, turns (i, j)
 * by that ring's cosine and sine, and writes up to four faded pixels around the centre. The square
 * takes columns below cy and the sides take cy to cx - 1, so together they visit each pixel of the
 * covered area once. A pair whose source falls outside the picture is not written, and the frame
 * keeps what it held there.
 */
#include "reference_kernels.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

// Floors the quotient, where plain division truncates toward zero: -1 over 16384 gives -1 here and
// not 0, the same as an arithmetic shift right by 14.
static int32_t FloorDivide(int32_t a, int32_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

static double Round(double v) { return nearbyint(v); }  // to nearest, halves to even

TurnedOffsets ReferenceTurnSquare(WhirlFamily family, int32_t i, int32_t j, const RingTable& cosTable,
                                  const RingTable& sinTable, int ring) {
  TurnedOffsets t = {0, 0, 0, 0};
  if (family == kFpuFamily) {
    const double c = cosTable.fpu[ring], s = sinTable.fpu[ring], x = i, y = j;
    t.X = (int32_t)Round(Round(x * c) - y * s);
    // The y product is rounded first here, while the side kernel rounds the x product first; the
    // results can differ by one, so neither function can stand in for the other.
    t.Y = (int32_t)Round(x * s + Round(y * c));
  } else {
    const int32_t c = cosTable.mmx[ring], s = sinTable.mmx[ring];
    // Adding 8192, half of 16384, before the floor rounds to nearest with halves upward.
    t.X = FloorDivide(i * c - j * s + 8192, 16384);
    t.Y = FloorDivide(i * s + j * c + 8192, 16384);
  }
  return t;
}

TurnedOffsets ReferenceTurnSides(WhirlFamily family, int32_t i, int32_t j, const RingTable& cosTable,
                                 const RingTable& sinTable, int ring) {
  TurnedOffsets t = {0, 0, 0, 0};
  if (family == kFpuFamily) {
    const double c = cosTable.fpu[ring], s = sinTable.fpu[ring], x = i, y = j;
    t.X = (int32_t)Round(Round(x * c) - y * s);
    t.Y = (int32_t)Round(Round(x * s) + y * c);
    t.X2 = (int32_t)Round(Round(x * c) + y * s);
    t.Y2 = (int32_t)Round(Round(x * s) - y * c);
  } else {
    const int32_t c = cosTable.mmx[ring], s = sinTable.mmx[ring];
    t.X = FloorDivide(i * c - j * s + 8192, 16384);
    t.Y = FloorDivide(i * s + j * c + 8192, 16384);
    // The second pair is the turn of (i, -j), the visit mirrored above the centre.
    t.X2 = FloorDivide(i * c + j * s + 8192, 16384);
    t.Y2 = FloorDivide(i * s - j * c + 8192, 16384);
  }
  return t;
}

namespace {
struct Blender {
  const WhirlGeometry& g;
  const ReferencePictures& p;
  uint8_t newWeights[256], oldWeights[256];

  Blender(const WhirlGeometry& geometry, const FrameTables& tables, const ReferencePictures& pictures)
      : g(geometry), p(pictures) {
    BuildFadeTables(tables.q, newWeights, oldWeights);
  }

  // Pixel (u, v) of a picture; u and v must lie in the area the kernels cover.
  size_t At(int32_t u, int32_t v) const {
    if (u < 0 || u >= 2 * g.cx || v < 0 || v >= 2 * g.cy) {
      fprintf(stderr, "reference kernel: pixel (%d, %d) outside the covered area\n", u, v);
      abort();
    }
    return (size_t)v * g.L + 3 * (size_t)u;
  }
  // Output pixel (u, v) from source pixel (su, sv) of both pictures.
  void Blend(int32_t u, int32_t v, int32_t su, int32_t sv) const {
    const size_t out = At(u, v), source = At(su, sv);
    for (int b = 0; b < 3; ++b) {
      // The two weights are floors of shares that add up to one, so the sum stays within 255 and
      // the cast loses nothing.
      p.frame[out + b] = (uint8_t)(newWeights[p.newPicture[source + b]] + oldWeights[p.oldPicture[source + b]]);
    }
  }
};
}  // namespace

// The open range keeps both a pixel and its opposite in the picture: with limit 320, a value of
// 319 reads columns 639 and 0.
static int Inside(int32_t value, int32_t limit) { return -limit < value && value < limit; }

void ReferenceBlendSquare(WhirlFamily family, const WhirlGeometry& g, const uint8_t* distanceMap,
                          const FrameTables& tables, const ReferencePictures& pictures) {
  const Blender b(g, tables, pictures);
  const int32_t cx = g.cx, cy = g.cy;
  for (int32_t j = 0; j < cy; ++j) {
    for (int32_t i = 0; i < cy; ++i) {
      const int ring = distanceMap[j * cx + i];
      const TurnedOffsets t = ReferenceTurnSquare(family, i, j, tables.CosTable, tables.SinTable, ring);
      if (Inside(t.X, cx) && Inside(t.Y, cy)) {
        b.Blend(cx + i, cy + j, cx + t.X, cy + t.Y);
        b.Blend(cx - 1 - i, cy - 1 - j, cx - 1 - t.X, cy - 1 - t.Y);
      }
      // The quarter turn puts Y along the columns and X along the rows, so the limits change
      // places.
      if (Inside(t.X, cy) && Inside(t.Y, cx)) {
        b.Blend(cx + j, cy - 1 - i, cx + t.Y, cy - 1 - t.X);
        b.Blend(cx - 1 - j, cy + i, cx - 1 - t.Y, cy + t.X);
      }
    }
  }
}

void ReferenceBlendSides(WhirlFamily family, const WhirlGeometry& g, const uint8_t* distanceMap,
                         const FrameTables& tables, const ReferencePictures& pictures) {
  const Blender b(g, tables, pictures);
  const int32_t cx = g.cx, cy = g.cy;
  for (int32_t j = 0; j < cy; ++j) {
    for (int32_t i = cy; i < cx; ++i) {
      const int ring = distanceMap[j * cx + i];
      const TurnedOffsets t = ReferenceTurnSides(family, i, j, tables.CosTable, tables.SinTable, ring);
      if (Inside(t.X, cx) && Inside(t.Y, cy)) {
        b.Blend(cx + i, cy + j, cx + t.X, cy + t.Y);
        b.Blend(cx - 1 - i, cy - 1 - j, cx - 1 - t.X, cy - 1 - t.Y);
      }
      if (Inside(t.X2, cx) && Inside(t.Y2, cy)) {
        b.Blend(cx + i, cy - 1 - j, cx + t.X2, cy - 1 + t.Y2);
        b.Blend(cx - 1 - i, cy + j, cx - 1 - t.X2, cy - t.Y2);
      }
    }
  }
}

uint8_t ReferenceRingIndex(int32_t i, int32_t j) {
  const int64_t square = (int64_t)i * i + (int64_t)j * j;
  // The loops settle n in integers, so the result does not depend on how the floating root was
  // rounded. For (2, 2) the square is 8 and n is 2; 8 > 6 then moves it to 3.
  int64_t n = (int64_t)sqrt((double)square);
  while (n * n > square) --n;
  while ((n + 1) * (n + 1) <= square) ++n;
  // n*n <= square < (n+1)^2; the nearer is n + 1 when square > n*n + n + 1/4.
  if (square > n * n + n) ++n;
  return (uint8_t)(n % 128);
}
