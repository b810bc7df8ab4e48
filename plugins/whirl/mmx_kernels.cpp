#include "mmx_kernels.h"

#include <mmintrin.h>
#include <string.h>

// Every function of this file carries "Mmx" in its name: only such code may
// hold MMX instructions. The helpers are always inlined. Only
// instructions of the first MMX processors are used.
#define MMX_INLINE static inline __attribute__((always_inline))

// Both kernels walk the rows j = 0 ... cy - 1 and in each row their columns
// i, and write two pairs per visit:
//   pair 1: (cx + i, cy + j) from (cx + X, cy + Y) and its mirror
//           (cx - 1 - i, cy - 1 - j) from (cx - 1 - X, cy - 1 - Y);
//   pair 2: (cx + i, cy - 1 - j) from (cx + X2, cy - 1 + Y2) and its mirror
//           (cx - 1 - i, cy + j) from (cx - 1 - X2, cy - Y2).
// That is the side kernel's placement. The square kernel places its second
// pair on the turned column instead: its pair for (cx + i, cy - 1 - j) comes
// from the visit (j, i), which has the same ring (the distance map is
// symmetric within the square). That visit's turned offsets are
//   X2 = floor((i c + j s + 8192) / 16384) and
//   Y2 = -floor((j c - i s + 8192) / 16384) = floor((i s - j c + 8191) / 16384),
// the side kernel's sums with another rounding bias for Y2. So both kernels
// are one walk, and every pixel stream runs along a row.

MMX_INLINE __m64 LoadLanesMmx(const int16_t* lanes) {
  __m64 vector;
  memcpy(&vector, lanes, sizeof vector);
  return vector;
}

// movd to an integer register: GCC would take the value through memory.
MMX_INLINE uint32_t LowWordMmx(__m64 vector) {
  uint32_t word;
  __asm__("movd %1, %0" : "=r"(word) : "y"(vector));
  return word;
}

MMX_INLINE __m64 LoadWordMmx(const uint8_t* p) {
  int32_t word;
  memcpy(&word, p, sizeof word);
  return _mm_cvtsi32_si64(word);
}

namespace {
struct MmxWalk {
  __m64 coefficients1[128];  // per ring (s, c, c, s)
  __m64 coefficients2[128];  // per ring (c, s, s, c)
  __m64 limitHigh, limitLow, offsets, round1, round2;
  __m64 newLevel, oldLevel;
  const uint8_t* newCentre;  // pixel (cx, cy) of the new picture
  const uint8_t* newBelow;   // pixel (cx, cy - 1)
  uintptr_t oldDelta;
};

// What a visit's blend needs: the source offsets of both pairs, each with
// its mask (all ones when the pair passed its test).
struct TurnedVisitMmx {
  int32_t offsets[2];
  int32_t passed[2];
};
}  // namespace

// The pixel at `out` from the words at n (new) and o (old), with the pixel in
// their bytes `shift / 8` ... `shift / 8 + 2`. Each byte becomes
// floor(n q / 256) + floor(o (256 - q) / 256), as the weight tables give it.
MMX_INLINE void BlendPixelMmx(const MmxWalk& w, const uint8_t* n, const uint8_t* o, int shift, uint8_t* out) {
  const __m64 zero = _mm_setzero_si64();
  const __m64 sum = _mm_add_pi16(_mm_srli_pi16(_mm_mullo_pi16(_mm_unpacklo_pi8(LoadWordMmx(n), zero), w.newLevel), 8),
                                 _mm_srli_pi16(_mm_mullo_pi16(_mm_unpacklo_pi8(LoadWordMmx(o), zero), w.oldLevel), 8));
  const uint32_t pixel = LowWordMmx(_mm_packs_pu16(sum, sum)) >> shift;
  const uint16_t low = (uint16_t)pixel;
  memcpy(out, &low, sizeof low);
  out[2] = (uint8_t)(pixel >> 16);
}

// A pair: the pixel at out reads `offset` after `from` (with the byte before
// it), its mirror at mirrorOut reads `offset` before mirrorFrom (with the
// byte after it); the tests keep both inside the row.
MMX_INLINE void BlendPairMmx(const MmxWalk& w, const uint8_t* from, const uint8_t* mirrorFrom, int32_t offset,
                             uint8_t* out, uint8_t* mirrorOut) {
  const uint8_t* source = from + offset - 1;
  BlendPixelMmx(w, source, (const uint8_t*)((uintptr_t)source + w.oldDelta), 8, out);
  const uint8_t* mirror = mirrorFrom - offset - 3;
  BlendPixelMmx(w, mirror, (const uint8_t*)((uintptr_t)mirror + w.oldDelta), 0, mirrorOut);
}

// The columns firstColumn ... endColumn - 1 of every row; y2Bias is the
// rounding bias of Y2 (see above).
MMX_INLINE void BlendColumnsMmx(const WhirlFrame* f, int32_t firstColumn, int32_t endColumn, int32_t y2Bias) {
  if (endColumn <= firstColumn) return;
  const WhirlGeometry* g = f->geometry;
  const MmxConstants* k = f->mmx;
  const int32_t cx = g->cx, cy = g->cy, L = g->L;
  MmxWalk w;
  for (int r = 0; r < 128; ++r) {
    const int16_t c = (int16_t)f->tables->CosTable.mmx[r];
    const int16_t s = (int16_t)f->tables->SinTable.mmx[r];
    w.coefficients1[r] = _mm_set_pi16(s, c, c, s);
    w.coefficients2[r] = _mm_set_pi16(c, s, s, c);
  }
  w.limitHigh = LoadLanesMmx(k->MmxLimitHigh);  // lanes (X, Y, Y2, X2)
  w.limitLow = LoadLanesMmx(k->MmxLimitLow);
  w.offsets = LoadLanesMmx(k->MmxSideOffsets);
  w.round1 = _mm_set_pi32(8192, 8192);
  w.round2 = _mm_set_pi32(8192, y2Bias);
  w.newLevel = _mm_set1_pi16((int16_t)f->tables->q);
  w.oldLevel = _mm_set1_pi16((int16_t)(256 - f->tables->q));
  w.newCentre = f->newCentre;
  w.newBelow = f->newCentre - L;
  w.oldDelta = (uintptr_t)f->oldDelta;
  uint8_t* outCentre = f->outputCentre;
  uint8_t* outMirror = outCentre - L - 3;  // the mirror of output offset k is at outMirror - k
  const __m64 columnStep = _mm_set_pi16(1, 0, 1, 0);
  const __m64 allOnes = _mm_set1_pi32(-1);

  // Each row in two passes: the turns of the whole row, then the pixels.
  // Kept apart, the source addresses are ready long before their loads, and
  // the processor has many scattered loads in flight at once.
  TurnedVisitMmx row[kSquareTableSize];
  for (int32_t j = 0; j < cy; ++j) {
    const uint8_t* rings = f->distanceMap + j * cx;
    __m64 coordinates = _mm_set_pi16(firstColumn, j, firstColumn, -j);  // (-j, i, j, i)
    for (int32_t i = firstColumn; i < endColumn; ++i) {
      const int ring = rings[i];
      // (i c - j s, i s + j c) and (i s - j c, i c + j s), rounded and packed
      // to (X, Y, Y2, X2).
      const __m64 turned =
          _mm_packs_pi32(_mm_srai_pi32(_mm_add_pi32(_mm_madd_pi16(coordinates, w.coefficients1[ring]), w.round1), 14),
                         _mm_srai_pi32(_mm_add_pi32(_mm_madd_pi16(coordinates, w.coefficients2[ring]), w.round2), 14));
      // All ones where 1 - limit <= value < limit; a pair passes when both
      // its lanes do.
      const __m64 passed = _mm_cmpeq_pi32(
          _mm_xor_si64(_mm_cmpgt_pi16(w.limitHigh, turned), _mm_cmpgt_pi16(w.limitLow, turned)), allOnes);
      // (3 X + L Y, L Y2 + 3 X2); pairs that fail read at offset 0.
      const __m64 offsets = _mm_and_si64(_mm_madd_pi16(turned, w.offsets), passed);
      TurnedVisitMmx* visit = &row[i - firstColumn];
      memcpy(visit->offsets, &offsets, sizeof offsets);
      memcpy(visit->passed, &passed, sizeof passed);
      coordinates = _mm_add_pi16(coordinates, columnStep);
    }
    const int32_t row1 = L * j, row2 = -L * (j + 1);  // output offsets of pixel (cx, .) of each pair
    for (int32_t i = firstColumn; i < endColumn; ++i) {
      const TurnedVisitMmx& visit = row[i - firstColumn];
      if (visit.passed[0]) {
        BlendPairMmx(w, w.newCentre, w.newBelow, visit.offsets[0], outCentre + row1 + 3 * i, outMirror - row1 - 3 * i);
      }
      if (visit.passed[1]) {
        BlendPairMmx(w, w.newBelow, w.newCentre, visit.offsets[1], outCentre + row2 + 3 * i, outMirror - row2 - 3 * i);
      }
    }
  }
}

void BlendSquareMmx(const WhirlFrame* f) { BlendColumnsMmx(f, 0, f->geometry->cy, 8191); }

void BlendSidesMmx(const WhirlFrame* f) { BlendColumnsMmx(f, f->geometry->cy, f->geometry->cx, 8192); }

void ClearMmxState() { _mm_empty(); }
