#include "sse2_kernels.h"

#include <emmintrin.h>
#include <string.h>

// Every function of this file carries "Sse2" in its name: only such code may
// hold SSE2 instructions. The small helpers are always inlined.
#define SSE2_INLINE static inline __attribute__((always_inline))
#if defined(__i386__)
// The host may call with the stack aligned to 4 bytes only; the kernels
// keep 16-byte vectors on it.
#define SSE2_ENTRY __attribute__((force_align_arg_pointer))
#else
#define SSE2_ENTRY
#endif

// The walk, the placement and the arithmetic are the MMX family's (see
// mmx_kernels.cpp: one walk for both kernels, every pixel stream along a
// row), here four visits per step: four pixels of a stream that all pass
// their test are written as 12 contiguous bytes.
//
// A byte's fade depends on nothing but the two picture bytes at its place,
// so both pictures are first faded into one, in order, a vector at a time
// (FadePicturesSse2); the scattered reads of the walk then take one
// word per pixel from it instead of two words and their arithmetic.

namespace {
struct Sse2Walk {
  __m128i coefficients[128];      // per ring (s, c, c, s, c, s, s, c)
  __m128i bias1, span1;  // pair 1 lanes (X, Y): limit - 1 and 2 limit - 2
  __m128i bias2, span2;  // pair 2 lanes (Y2, X2)
  __m128i offsets1, offsets2;     // byte offsets 3 X + L Y and L Y2 + 3 X2
  __m128i round1, round2;
  const uint8_t* fadedCentre;  // pixel (cx, cy) of the faded picture
  const uint8_t* fadedBelow;   // pixel (cx, cy - 1)
};
}  // namespace

SSE2_INLINE __m128i LoadPixelSse2(const uint8_t* p) {
  int32_t word;
  memcpy(&word, p, sizeof word);
  return _mm_cvtsi32_si128(word);
}

SSE2_INLINE __m128i JoinSse2(__m128i a, __m128i b, __m128i c, __m128i d) {
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
}

// Each byte: floor(n q / 256) + floor(o (256 - q) / 256), as the weight
// tables give it: (n << 8) times q, high half, for the even and the odd
// bytes of each 16-bit lane apart, put in place by shifts and masks.
SSE2_INLINE __m128i FadeSse2(__m128i n, __m128i o, __m128i newLevel, __m128i oldLevel) {
  const __m128i oddBytes = _mm_set1_epi16((int16_t)0xFF00);
  const __m128i even = _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(n, 8), newLevel),
                                     _mm_mulhi_epu16(_mm_slli_epi16(o, 8), oldLevel));
  const __m128i odd = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(n, oddBytes), newLevel),
                                    _mm_mulhi_epu16(_mm_and_si128(o, oddBytes), oldLevel));
  return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

// 16 bytes of both pictures faded, at `at` bytes from their starts.
SSE2_INLINE void FadeSixteenSse2(const uint8_t* newBits, uintptr_t oldDelta, size_t at, __m128i newLevel,
                                 __m128i oldLevel, uint8_t* faded) {
  const uint8_t* n = newBits + at;
  const __m128i newBytes = _mm_loadu_si128((const __m128i*)n);
  const __m128i oldBytes = _mm_loadu_si128((const __m128i*)((uintptr_t)n + oldDelta));
  _mm_storeu_si128((__m128i*)(faded + at), FadeSse2(newBytes, oldBytes, newLevel, oldLevel));
}

// Bytes 0 ... 2 cy L - 1 of both pictures faded into the frame's fade
// buffer, 32 at a time; the last 16 are faded once more when the count is
// not a multiple of 16, which writes the same bytes again. Nothing to do
// when the buffer holds this level already.
SSE2_ENTRY void FadePicturesSse2(const WhirlFrame* f) {
  if (*f->fadedLevel == f->tables->q) return;
  *f->fadedLevel = f->tables->q;
  const size_t bytes = FadeBufferBytes(f->geometry);  // at least 16: L >= 8, cy >= 1
  const uint8_t* newBits = f->newCentre - f->geometry->CentreOffset;
  const uintptr_t oldDelta = (uintptr_t)f->oldDelta;
  uint8_t* faded = f->fadeBuffer;
  const __m128i newLevel = _mm_set1_epi16((int16_t)f->tables->q);
  const __m128i oldLevel = _mm_set1_epi16((int16_t)(256 - f->tables->q));
  size_t k = 0;
  for (; k + 32 <= bytes; k += 32) {
    FadeSixteenSse2(newBits, oldDelta, k, newLevel, oldLevel, faded);
    FadeSixteenSse2(newBits, oldDelta, k + 16, newLevel, oldLevel, faded);
  }
  if (k + 16 <= bytes) {
    FadeSixteenSse2(newBits, oldDelta, k, newLevel, oldLevel, faded);
    k += 16;
  }
  if (k < bytes) FadeSixteenSse2(newBits, oldDelta, bytes - 16, newLevel, oldLevel, faded);
}

// Four faded pixels of a stream, one per 32-bit lane: the words at
// from + offset[k] (from - offset[k] when reversed), in lane order k, or
// 3 - k when reversed.
SSE2_INLINE __m128i GatherStreamSse2(const uint8_t* from, const int32_t* offset, int reversed) {
  __m128i p[4];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) p[k] = LoadPixelSse2(reversed ? from - offset[k] : from + offset[k]);
  if (reversed) return JoinSse2(p[3], p[2], p[1], p[0]);
  return JoinSse2(p[0], p[1], p[2], p[3]);
}

// Two pixels in the low six bytes of each 64-bit half: the low three bytes
// of each lane, the two lanes of a half side by side.
SSE2_INLINE __m128i PairUpSse2(__m128i pixels) {
  const __m128i first = _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF);
  const __m128i second = _mm_set_epi32(0xFFFFFF, 0, 0xFFFFFF, 0);
  return _mm_or_si128(_mm_and_si128(pixels, first), _mm_srli_epi64(_mm_and_si128(pixels, second), 8));
}

// The low three bytes of each lane as 12 contiguous bytes at out.
SSE2_INLINE void StoreFourSse2(uint8_t* out, __m128i pixels) {
  const __m128i halves = PairUpSse2(pixels);
  const __m128i packed = _mm_or_si128(_mm_move_epi64(halves), _mm_slli_si128(_mm_unpackhi_epi64(halves, halves), 6));
  _mm_storel_epi64((__m128i*)out, packed);
  const int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
  memcpy(out + 8, &last, sizeof last);
}

// The same in two 8-byte stores that also write the two bytes after the 12
// (`up`) or before them: those belong to the next pixel of the stream,
// which is written afterwards.
SSE2_INLINE void StoreFourSpillingSse2(uint8_t* out, __m128i pixels, int up) {
  const __m128i halves = PairUpSse2(pixels);
  if (up) {
    _mm_storel_epi64((__m128i*)out, halves);
    _mm_storel_epi64((__m128i*)(out + 6), _mm_unpackhi_epi64(halves, halves));
  } else {
    const __m128i raised = _mm_slli_epi64(halves, 16);
    _mm_storel_epi64((__m128i*)(out + 4), _mm_unpackhi_epi64(raised, raised));
    _mm_storel_epi64((__m128i*)(out - 2), raised);
  }
}

// The lanes whose visit passed its test, lane k to out + 3 k. `passed` has
// four bits per visit (a byte mask of 32-bit lanes).
SSE2_INLINE void StoreSomeSse2(uint8_t* out, __m128i pixels, int passed, int reversed) {
  alignas(16) uint8_t bytes[16];
  _mm_store_si128((__m128i*)bytes, pixels);
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    const int visit = reversed ? 3 - k : k;
    if (passed & (1 << (4 * visit))) memcpy(out + 3 * k, bytes + 4 * k, 3);
  }
}

// One pair of streams: the pixels at out (rising) read `offset` after
// `from`, their mirrors at mirrorOut (the lowest of the four, falling) read
// `offset` before `mirrorFrom`. The first pixel is read with the byte before
// it, the mirror with the byte after: the tests keep both inside the row.
// `nextWritten`: the pair of the next visit along the row is written after
// these, so both streams may spill into it.
SSE2_INLINE void BlendPairsSse2(const Sse2Walk& w, const uint8_t* from, const uint8_t* mirrorFrom,
                                const int32_t* offset, int passed, int nextWritten, uint8_t* out,
                                uint8_t* mirrorOut) {
  const __m128i pixels = _mm_srli_epi32(GatherStreamSse2(from - 1, offset, 0), 8);
  const __m128i mirrors = GatherStreamSse2(mirrorFrom - 3, offset, 1);
  if (passed == 0xFFFF && nextWritten) {
    StoreFourSpillingSse2(out, pixels, 1);
    StoreFourSpillingSse2(mirrorOut, mirrors, 0);
  } else if (passed == 0xFFFF) {
    StoreFourSse2(out, pixels);
    StoreFourSse2(mirrorOut, mirrors);
  } else {
    StoreSomeSse2(out, pixels, passed, 0);
    StoreSomeSse2(mirrorOut, mirrors, passed, 1);
  }
}

// What one step's blend needs: the source offsets of both pairs of its four
// visits and which pairs passed.
struct TurnedStepSse2 {
  alignas(16) int32_t offsets[8];
  int32_t passed1, passed2;
};

// The turn of visits i ... i + count - 1 of a row (count 1 to 4).
// coordinates01 and coordinates23 hold (-j, i, j, i) for the four visits,
// two per register.
SSE2_INLINE void TurnStepSse2(const Sse2Walk& w, __m128i coordinates01, __m128i coordinates23, const uint8_t* rings,
                              int count, TurnedStepSse2* turned) {
  int r[4];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) r[k] = k < count ? rings[k] : 0;
  const __m128i e0 = w.coefficients[r[0]], e1 = w.coefficients[r[1]];
  const __m128i e2 = w.coefficients[r[2]], e3 = w.coefficients[r[3]];
  // (i c - j s, i s + j c) and (i s - j c, i c + j s) of each visit, rounded.
  const __m128i sums1 = _mm_packs_epi32(
      _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(coordinates01, _mm_unpacklo_epi64(e0, e1)), w.round1), 14),
      _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(coordinates23, _mm_unpacklo_epi64(e2, e3)), w.round1), 14));
  const __m128i sums2 = _mm_packs_epi32(
      _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(coordinates01, _mm_unpackhi_epi64(e0, e1)), w.round2), 14),
      _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(coordinates23, _mm_unpackhi_epi64(e2, e3)), w.round2), 14));
  // A lane passes where 1 - limit <= value < limit, that is where
  // value + limit - 1 (wrapping) is at most 2 limit - 2 unsigned: the
  // saturated difference is 0. A visit's pair passes when both its lanes do.
  const __m128i zero = _mm_setzero_si128();
  __m128i pass1 = _mm_cmpeq_epi32(_mm_subs_epu16(_mm_add_epi16(sums1, w.bias1), w.span1), zero);
  __m128i pass2 = _mm_cmpeq_epi32(_mm_subs_epu16(_mm_add_epi16(sums2, w.bias2), w.span2), zero);
  if (count < 4) {
    const __m128i present = _mm_cmpgt_epi32(_mm_set1_epi32(count), _mm_set_epi32(3, 2, 1, 0));
    pass1 = _mm_and_si128(pass1, present);
    pass2 = _mm_and_si128(pass2, present);
  }
  turned->passed1 = _mm_movemask_epi8(pass1);
  turned->passed2 = _mm_movemask_epi8(pass2);
  // Pairs that fail read at offset 0, the centre pixels, and are not written.
  const __m128i offsets1 = _mm_and_si128(_mm_madd_epi16(sums1, w.offsets1), pass1);
  const __m128i offsets2 = _mm_and_si128(_mm_madd_epi16(sums2, w.offsets2), pass2);
  _mm_store_si128((__m128i*)&turned->offsets[0], offsets1);
  _mm_store_si128((__m128i*)&turned->offsets[4], offsets2);
}

// The pixels of one step; out1 and out2 are the first pixels of its pairs,
// mirrorOut1 and mirrorOut2 the lowest of their mirrors; next is the step
// after it in the row, or null.
SSE2_INLINE void BlendStepSse2(const Sse2Walk& w, const TurnedStepSse2& t, const TurnedStepSse2* next,
                               uint8_t* out1, uint8_t* mirrorOut1, uint8_t* out2, uint8_t* mirrorOut2) {
  // A step's first visit writes its pairs when bit 0 of its masks is set.
  const int nextWritten1 = next != NULL && (next->passed1 & 1);
  const int nextWritten2 = next != NULL && (next->passed2 & 1);
  if (t.passed1) {
    BlendPairsSse2(w, w.fadedCentre, w.fadedBelow, &t.offsets[0], t.passed1, nextWritten1, out1, mirrorOut1);
  }
  if (t.passed2) {
    BlendPairsSse2(w, w.fadedBelow, w.fadedCentre, &t.offsets[4], t.passed2, nextWritten2, out2, mirrorOut2);
  }
}

// The columns firstColumn ... endColumn - 1 of every row; y2Bias is the
// rounding bias of Y2 (see above).
static void BlendColumnsSse2(const WhirlFrame* f, int32_t firstColumn, int32_t endColumn, int32_t y2Bias) {
  if (endColumn <= firstColumn) return;
  const WhirlGeometry* g = f->geometry;
  const int32_t cx = g->cx, cy = g->cy, L = g->L;
  Sse2Walk w;
  for (int r = 0; r < 128; ++r) {
    const int16_t c = (int16_t)f->tables->CosTable.mmx[r];
    const int16_t s = (int16_t)f->tables->SinTable.mmx[r];
    w.coefficients[r] = _mm_set_epi16(c, s, s, c, s, c, c, s);
  }
  const int16_t bx = (int16_t)(cx - 1), by = (int16_t)(cy - 1);
  const int16_t sx = (int16_t)(2 * cx - 2), sy = (int16_t)(2 * cy - 2);
  w.bias1 = _mm_set_epi16(by, bx, by, bx, by, bx, by, bx);
  w.span1 = _mm_set_epi16(sy, sx, sy, sx, sy, sx, sy, sx);
  w.bias2 = _mm_set_epi16(bx, by, bx, by, bx, by, bx, by);
  w.span2 = _mm_set_epi16(sx, sy, sx, sy, sx, sy, sx, sy);
  w.offsets1 = _mm_set_epi16(L, 3, L, 3, L, 3, L, 3);
  w.offsets2 = _mm_set_epi16(3, L, 3, L, 3, L, 3, L);
  w.round1 = _mm_set1_epi32(8192);
  w.round2 = _mm_set_epi32(8192, y2Bias, 8192, y2Bias);
  w.fadedCentre = f->fadeBuffer + g->CentreOffset;
  w.fadedBelow = w.fadedCentre - L;
  uint8_t* outCentre = f->outputCentre;
  uint8_t* outMirror = outCentre - L - 3;  // the mirror of output offset k is at outMirror - k
  const __m128i step = _mm_set_epi16(4, 0, 4, 0, 4, 0, 4, 0);

  // Each row in two passes: the turns of the whole row, then the pixels.
  // Kept apart, the source addresses are ready long before their loads, and
  // the processor has many scattered loads in flight at once.
  TurnedStepSse2 row[(kSquareTableSize + 3) / 4];
  for (int32_t j = 0; j < cy; ++j) {
    const uint8_t* rings = f->distanceMap + j * cx;
    const int32_t i0 = firstColumn;
    __m128i coordinates01 = _mm_set_epi16(i0 + 1, j, i0 + 1, -j, i0, j, i0, -j);
    __m128i coordinates23 = _mm_set_epi16(i0 + 3, j, i0 + 3, -j, i0 + 2, j, i0 + 2, -j);
    int32_t steps = 0;
    for (int32_t i = i0; i < endColumn; i += 4) {
      const int32_t left = endColumn - i;
      if (left >= 4) {
        TurnStepSse2(w, coordinates01, coordinates23, rings + i, 4, &row[steps++]);
      } else {
        TurnStepSse2(w, coordinates01, coordinates23, rings + i, left, &row[steps++]);
      }
      coordinates01 = _mm_add_epi16(coordinates01, step);
      coordinates23 = _mm_add_epi16(coordinates23, step);
    }
    const int32_t row1 = L * j, row2 = -L * (j + 1);  // output offsets of pixel (cx, .) of each pair
    for (int32_t k = 0; k < steps; ++k) {
      const int32_t i = i0 + 4 * k;
      BlendStepSse2(w, row[k], k + 1 < steps ? &row[k + 1] : NULL, outCentre + row1 + 3 * i,
                    outMirror - row1 - 3 * (i + 3), outCentre + row2 + 3 * i, outMirror - row2 - 3 * (i + 3));
    }
  }
}

SSE2_ENTRY void BlendSquareSse2(const WhirlFrame* f) { BlendColumnsSse2(f, 0, f->geometry->cy, 8191); }

SSE2_ENTRY void BlendSidesSse2(const WhirlFrame* f) { BlendColumnsSse2(f, f->geometry->cy, f->geometry->cx, 8192); }
