#include "mmx_kernels.h"

#include <mmintrin.h>
#include <string.h>

static inline __m64 LoadLanes(const int16_t* lanes) {
  __m64 vector;
  memcpy(&vector, lanes, sizeof vector);
  return vector;
}

static inline int32_t LowLanes(__m64 vector) { return _mm_cvtsi64_si32(vector); }
static inline int32_t HighLanes(__m64 vector) { return _mm_cvtsi64_si32(_mm_srli_si64(vector, 32)); }

namespace {
struct Fade {
  intptr_t oldDelta;
  __m64 newLevel;  // q in every lane
  __m64 oldLevel;  // 256 - q in every lane
};
}  // namespace

// Each byte b becomes floor(n * q / 256) + floor(o * (256 - q) / 256): the
// weight tables' values, from packed multiplications instead of lookups.
// n and o hold the pixel in their low three bytes.
static inline void BlendPixels(__m64 n, __m64 o, uint8_t* out, const Fade& fade) {
  const __m64 zero = _mm_setzero_si64();
  const __m64 sum = _mm_add_pi16(_mm_srli_pi16(_mm_mullo_pi16(_mm_unpacklo_pi8(n, zero), fade.newLevel), 8),
                                 _mm_srli_pi16(_mm_mullo_pi16(_mm_unpacklo_pi8(o, zero), fade.oldLevel), 8));
  StorePixel(out, (uint32_t)_mm_cvtsi64_si32(_mm_packs_pu16(sum, sum)));
}

static inline __m64 LoadAfter(const uint8_t* p) { return _mm_cvtsi32_si64((int32_t)LoadPixelWithByteAfter(p)); }
static inline __m64 LoadBefore(const uint8_t* p) {
  return _mm_srli_si64(_mm_cvtsi32_si64((int32_t)LoadPixelWithByteBefore(p)), 8);
}

// A pair: the pixel at `out` reads at `source`, its mirror at `mirrorOut`
// reads at `mirrorSource`.
static inline void BlendPair(uint8_t* out, const uint8_t* source, uint8_t* mirrorOut, const uint8_t* mirrorSource,
                             const Fade& fade) {
  BlendPixels(LoadBefore(source), LoadBefore(OldPixel(source, fade.oldDelta)), out, fade);
  BlendPixels(LoadAfter(mirrorSource), LoadAfter(OldPixel(mirrorSource, fade.oldDelta)), mirrorOut, fade);
}

static Fade FadeOf(const WhirlFrame* f) {
  Fade fade;
  fade.oldDelta = f->oldDelta;
  fade.newLevel = _mm_set1_pi16((int16_t)f->tables->q);
  fade.oldLevel = _mm_set1_pi16((int16_t)(256 - f->tables->q));
  return fade;
}

// Coefficient vectors of every ring, lanes listed from lane 0.
static void BuildCoefficients(const FrameTables* t, __m64* sinCosCosSin, __m64* cosSinSinCos) {
  for (int r = 0; r < 128; ++r) {
    const int16_t c = (int16_t)t->CosTable.mmx[r];
    const int16_t s = (int16_t)t->SinTable.mmx[r];
    sinCosCosSin[r] = _mm_set_pi16(s, c, c, s);
    if (cosSinSinCos) cosSinSinCos[r] = _mm_set_pi16(c, s, s, c);
  }
}

static const int32_t kAllOnes = -1;

// Pairs and mirrors are placed as in the FPU family (see there).

void BlendSquareMmx(const WhirlFrame* f) {
  const WhirlGeometry* g = f->geometry;
  const MmxConstants* k = f->mmx;
  const int32_t cx = g->cx, cy = g->cy, L = g->L;
  __m64 coefficients[128];
  BuildCoefficients(f->tables, coefficients, 0);
  const Fade fade = FadeOf(f);
  const __m64 limitHigh = LoadLanes(k->MmxLimitHigh);
  const __m64 limitLow = LoadLanes(k->MmxLimitLow);
  const __m64 rowStep = LoadLanes(k->MmxSquareRowStep);
  const __m64 byteOffsets = LoadLanes(k->MmxSquareOffsets);
  const __m64 columnStep = _mm_set_pi16(1, 0, 1, 0);
  const __m64 roundBias = _mm_set_pi32(8192, 8192);
  const uint8_t* newCentre = f->newCentre;
  const uint8_t* newBelow = newCentre - L;
  uint8_t* outCentre = f->outputCentre;
  uint8_t* outMirror = outCentre - L - 3;

  __m64 coordinates = _mm_setzero_si64();  // (-j, i, j, i)
  int32_t outA = 0;
  int32_t outB = -L;
  for (int32_t j = 0; j < cy; ++j) {
    const uint8_t* rings = f->distanceMap + j * cx;
    for (int32_t i = 0; i < cy; ++i) {
      // (i c - j s, i s + j c), rounded and packed to (X, Y, X, Y).
      const __m64 sums = _mm_srai_pi32(_mm_add_pi32(_mm_madd_pi16(coordinates, coefficients[rings[i]]), roundBias), 14);
      const __m64 turned = _mm_packs_pi32(sums, sums);
      const __m64 inside = _mm_xor_si64(_mm_cmpgt_pi16(limitHigh, turned), _mm_cmpgt_pi16(limitLow, turned));
      const __m64 sources = _mm_madd_pi16(turned, byteOffsets);  // (3X + LY, 3Y - LX)
      coordinates = _mm_add_pi16(coordinates, columnStep);
      if (LowLanes(inside) == kAllOnes) {
        const int32_t source = LowLanes(sources);
        BlendPair(outCentre + outA, newCentre + source, outMirror - outA, newBelow - (source + 3), fade);
      }
      if (HighLanes(inside) == kAllOnes) {
        const int32_t source = HighLanes(sources);
        BlendPair(outCentre + outB, newBelow + source, outMirror - outB, newCentre - (source + 3), fade);
      }
      outA += 3;
      outB -= L;
    }
    coordinates = _mm_add_pi16(coordinates, rowStep);
    outA += g->SquareRowStep1;
    outB += g->SquareRowStep2;
  }
}

void BlendSidesMmx(const WhirlFrame* f) {
  const WhirlGeometry* g = f->geometry;
  if (g->dx <= 0) return;
  const MmxConstants* k = f->mmx;
  const int32_t cx = g->cx, cy = g->cy, L = g->L;
  __m64 sinCosCosSin[128];
  __m64 cosSinSinCos[128];
  BuildCoefficients(f->tables, sinCosCosSin, cosSinSinCos);
  const Fade fade = FadeOf(f);
  const __m64 limitHigh = LoadLanes(k->MmxLimitHigh);
  const __m64 limitLow = LoadLanes(k->MmxLimitLow);
  const __m64 rowStep = LoadLanes(k->MmxSideRowStep);
  const __m64 byteOffsets = LoadLanes(k->MmxSideOffsets);
  const __m64 columnStep = _mm_set_pi16(1, 0, 1, 0);
  const __m64 roundBias = _mm_set_pi32(8192, 8192);
  const uint8_t* newCentre = f->newCentre;
  const uint8_t* newBelow = newCentre - L;
  uint8_t* outCentre = f->outputCentre;
  uint8_t* outMirror = outCentre - L - 3;

  __m64 coordinates = LoadLanes(k->MmxSideStart);  // (-j, i, j, i)
  int32_t outA = g->SideStart1;
  int32_t outB = g->SideStart2;
  for (int32_t j = 0; j < cy; ++j) {
    const uint8_t* rings = f->distanceMap + j * cx;
    for (int32_t i = cy; i < cx; ++i) {
      outA += 3;
      outB += 3;
      const int r = rings[i];
      // (X, Y) from (i c - j s, i s + j c); (Y2, X2) from (i s - j c, i c + j s).
      const __m64 sums = _mm_srai_pi32(_mm_add_pi32(_mm_madd_pi16(coordinates, sinCosCosSin[r]), roundBias), 14);
      const __m64 sums2 = _mm_srai_pi32(_mm_add_pi32(_mm_madd_pi16(coordinates, cosSinSinCos[r]), roundBias), 14);
      const __m64 turned = _mm_packs_pi32(sums, sums2);  // (X, Y, Y2, X2)
      const __m64 inside = _mm_xor_si64(_mm_cmpgt_pi16(limitHigh, turned), _mm_cmpgt_pi16(limitLow, turned));
      const __m64 sources = _mm_madd_pi16(turned, byteOffsets);  // (3X + LY, L Y2 + 3 X2)
      coordinates = _mm_add_pi16(coordinates, columnStep);
      if (LowLanes(inside) == kAllOnes) {
        const int32_t source = LowLanes(sources);
        BlendPair(outCentre + outA, newCentre + source, outMirror - outA, newBelow - (source + 3), fade);
      }
      if (HighLanes(inside) == kAllOnes) {
        const int32_t source = HighLanes(sources);
        BlendPair(outCentre + outB, newBelow + source, outMirror - outB, newCentre - (source + 3), fade);
      }
    }
    coordinates = _mm_add_pi16(coordinates, rowStep);
    outA += g->SideRowStep1;
    outB += g->SideRowStep2;
  }
}

void ClearMmxState() { _mm_empty(); }
