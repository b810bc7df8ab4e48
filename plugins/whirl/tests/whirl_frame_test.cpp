// Every kernel family against the reference, natively and (cross-built) as
// the 32-bit x87, MMX and SSE2 code that whirl.dll runs.
#include <math.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "whirl_kernels.h"
#include "whirl_test_support.h"

namespace {

const WhirlFamily kFamilies[] = {kFpuFamily, kMmxFamily, kSse2Family};
const double kDegree = 3.14159265358979323846 / 180;

size_t PixelAt(const WhirlWindow& w, int32_t u, int32_t v) { return (size_t)v * w.geometry.L + 3 * (size_t)u; }

bool SamePixel(const WhirlWindow& w, const Picture& a, int32_t u, int32_t v, const Picture& b, int32_t su, int32_t sv) {
  const size_t p = PixelAt(w, u, v), s = PixelAt(w, su, sv);
  return a[p] == b[s] && a[p + 1] == b[s + 1] && a[p + 2] == b[s + 2];
}

// Which pixels one frame writes: written pixels come out the same over two
// different fills of the frame buffer, kept ones do not.
std::vector<bool> WrittenPixels(WhirlFamily family, const WhirlWindow& w, const FrameTables& tables,
                                const Picture& newPicture, const Picture& oldPicture) {
  Picture dark = FilledPicture(w, 0x00), light = FilledPicture(w, 0xFF);
  RunKernels(family, w, tables, &dark, newPicture, oldPicture);
  RunKernels(family, w, tables, &light, newPicture, oldPicture);
  std::vector<bool> written((size_t)w.width * w.height);
  for (int32_t v = 0; v < w.height; ++v) {
    for (int32_t u = 0; u < w.width; ++u) written[(size_t)v * w.width + u] = SamePixel(w, dark, u, v, light, u, v);
  }
  return written;
}

TEST(WhirlKernels, EachFamilyMatchesTheReference) {
  // Every processor these tests run on has every family.
  for (WhirlFamily family : kFamilies) ASSERT_TRUE(WhirlFamilyRuns(family)) << FamilyName(family);
  // 800 x 800 is the largest square: its rows list as many pairs as the
  // kernels' row buffers hold.
  struct Size {
    int32_t width, height;
  } sizes[] = {{640, 480}, {800, 600}, {801, 600}, {800, 800}, {641, 481}, {480, 480}, {20, 14}, {48, 20}, {2, 2}};
#if defined(_WIN32)
  // Under Wine a few times suffice: the same code runs natively for all of them.
  const uint32_t times[] = {0, 137, 500, 777, 1000};
#else
  const uint32_t times[] = {0, 1, 2, 137, 250, 333, 499, 500, 501, 666, 777, 901, 999, 1000};
#endif
  uint32_t seed = 1;
  for (const Size& size : sizes) {
    WhirlWindow w;
    MakeWhirlWindow(size.width, size.height, &w);
    const Picture newPicture = RandomPicture(w, seed++), oldPicture = RandomPicture(w, seed++);
    const Picture start = RandomPicture(w, seed++);
    for (WhirlFamily family : kFamilies) {
      for (int counterClockwise = 0; counterClockwise <= 1; ++counterClockwise) {
        // Frames follow each other in one buffer, so pixels a frame skips
        // carry the previous frame's colour in both.
        Picture expected = start, actual = start;
        for (uint32_t e : times) {
          SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " " << FamilyName(family)
                                          << (counterClockwise ? " counter-clockwise" : " clockwise") << " e " << e);
          FrameTables tables;
          MakeFrameTables(e, 1000, counterClockwise, family, &tables);
          RunReference(family, w, tables, &expected, newPicture, oldPicture);
          RunKernels(family, w, tables, &actual, newPicture, oldPicture);
          ASSERT_EQ(0, CountDifferentBytes(w, expected.data(), actual.data()));
          ASSERT_TRUE(expected == actual);  // the row padding untouched as well
        }
      }
    }
  }
}

// The kernels reach the old picture by its distance from the new one, which
// is negative when the old picture lies below the new one in memory. Both
// orders, with the pictures in one block a few rows apart, must give the
// reference's bytes (and under UBSan no overflowing pointer arithmetic).
TEST(WhirlKernels, OldPictureBelowOrAboveTheNewOne) {
  for (WhirlFamily family : kFamilies) ASSERT_TRUE(WhirlFamilyRuns(family)) << FamilyName(family);
  WhirlWindow w;
  MakeWhirlWindow(96, 64, &w);
  const size_t size = (size_t)w.geometry.L * w.height, gap = 5 * (size_t)w.geometry.L + 7;
  const Picture newPicture = RandomPicture(w, 61), oldPicture = RandomPicture(w, 62), start = RandomPicture(w, 63);
  for (WhirlFamily family : kFamilies) {
    for (int oldBelow = 0; oldBelow <= 1; ++oldBelow) {
      SCOPED_TRACE(testing::Message() << FamilyName(family) << (oldBelow ? ", old below new" : ", old above new"));
      std::vector<uint8_t> block(2 * size + gap, 0xA5);
      uint8_t* low = block.data();
      uint8_t* high = block.data() + size + gap;
      uint8_t* oldBits = oldBelow ? low : high;
      uint8_t* newBits = oldBelow ? high : low;
      std::copy(oldPicture.begin(), oldPicture.end(), oldBits);
      std::copy(newPicture.begin(), newPicture.end(), newBits);
      FrameTables tables;
      MakeFrameTables(377, 1000, oldBelow, family, &tables);
      Picture expected = start, actual = start;
      RunReference(family, w, tables, &expected, newPicture, oldPicture);
      RunKernelsAt(family, w, tables, actual.data(), newBits, oldBits);
      EXPECT_TRUE(expected == actual) << CountDifferentBytes(w, expected.data(), actual.data()) << " bytes differ";
    }
  }
}

TEST(WhirlKernels, WorkedCases) {
  for (WhirlFamily family : kFamilies) ASSERT_TRUE(WhirlFamilyRuns(family)) << FamilyName(family);

  // The visit (10, 7) at ring angle 0.5, shown by a picture whose pixels tell
  // their coordinates and a fade entirely to the new picture.
  struct Visit {
    WhirlFamily family;
    int32_t X, Y, X2, Y2;
  } visits[] = {{kFpuFamily, 6, 11, 12, -1}, {kMmxFamily, 5, 11, 12, -1}, {kSse2Family, 5, 11, 12, -1}};
  for (const Visit& visit : visits) {
    SCOPED_TRACE(FamilyName(visit.family));
    FrameTables tables;
    MakeUniformTables(cos(0.5), sin(0.5), 256, visit.family, &tables);
    WhirlWindow square;  // (10, 7) lies in the central square
    MakeWhirlWindow(40, 30, &square);
    const int32_t cx = 20, cy = 15;
    Picture frame = FilledPicture(square, 0);
    const Picture picture = CoordinatePicture(square), other = RandomPicture(square, 7);
    RunKernels(visit.family, square, tables, &frame, picture, other);
    EXPECT_TRUE(SamePixel(square, frame, cx + 10, cy + 7, picture, cx + visit.X, cy + visit.Y));
    EXPECT_TRUE(SamePixel(square, frame, cx - 11, cy - 8, picture, cx - 1 - visit.X, cy - 1 - visit.Y));
    EXPECT_TRUE(SamePixel(square, frame, cx + 7, cy - 11, picture, cx + visit.Y, cy - 1 - visit.X));
    EXPECT_TRUE(SamePixel(square, frame, cx - 8, cy + 10, picture, cx - 1 - visit.Y, cy + visit.X));

    WhirlWindow sides;  // cy = 10: (10, 7) lies in a side strip, and Y = 11 is refused
    MakeWhirlWindow(40, 20, &sides);
    const int32_t sy = 10;
    const Picture sidePicture = CoordinatePicture(sides), sideOther = RandomPicture(sides, 8);
    const std::vector<bool> written = WrittenPixels(visit.family, sides, tables, sidePicture, sideOther);
    EXPECT_FALSE(written[(size_t)(sy + 7) * 40 + cx + 10]);
    EXPECT_FALSE(written[(size_t)(sy - 8) * 40 + cx - 11]);
    Picture sideFrame = FilledPicture(sides, 0);
    RunKernels(visit.family, sides, tables, &sideFrame, sidePicture, sideOther);
    EXPECT_TRUE(SamePixel(sides, sideFrame, cx + 10, sy - 8, sidePicture, cx + visit.X2, sy - 1 + visit.Y2));
    EXPECT_TRUE(SamePixel(sides, sideFrame, cx - 11, sy + 7, sidePicture, cx - 1 - visit.X2, sy - visit.Y2));
  }

  // Table values whose products fall on halves, where only the order of the
  // roundings (FPU family) and the direction of the halves decide.
  {
    WhirlWindow w;
    MakeWhirlWindow(64, 40, &w);
    const Picture newPicture = RandomPicture(w, 51), oldPicture = RandomPicture(w, 52), start = RandomPicture(w, 53);
    const double halves[][2] = {{0.5, 0.5}, {-0.5, 0.25}, {0.25, -0.75}, {-0.75, -0.5}};
    for (WhirlFamily family : kFamilies) {
      for (const auto& cs : halves) {
        SCOPED_TRACE(testing::Message() << FamilyName(family) << " c " << cs[0] << " s " << cs[1]);
        FrameTables tables;
        MakeUniformTables(cs[0], cs[1], 100, family, &tables);
        Picture expected = start, actual = start;
        RunReference(family, w, tables, &expected, newPicture, oldPicture);
        RunKernels(family, w, tables, &actual, newPicture, oldPicture);
        EXPECT_EQ(0, CountDifferentBytes(w, expected.data(), actual.data()));
      }
    }
  }

  // A quarter turn on 20 x 14 writes only the 196 pixels whose turned source
  // stays inside, and the families agree on it exactly.
  {
    WhirlWindow w;
    MakeWhirlWindow(20, 14, &w);
    const Picture newPicture = RandomPicture(w, 11), oldPicture = RandomPicture(w, 12);
    Picture frames[kWhirlFamilyCount];
    for (WhirlFamily family : kFamilies) {
      FrameTables tables;
      MakeUniformTables(0.0, 1.0, 128, family, &tables);
      const std::vector<bool> written = WrittenPixels(family, w, tables, newPicture, oldPicture);
      int count = 0;
      for (bool pixel : written) count += pixel;
      EXPECT_EQ(196, count) << FamilyName(family);
      frames[family] = RandomPicture(w, 13);
      RunKernels(family, w, tables, &frames[family], newPicture, oldPicture);
    }
    EXPECT_TRUE(frames[kFpuFamily] == frames[kMmxFamily]);
    EXPECT_TRUE(frames[kFpuFamily] == frames[kSse2Family]);
  }

  // The first frame is the old picture over the covered area in every
  // family; the last column and top row of an odd window keep what the
  // buffer held.
  {
    WhirlWindow w;
    MakeWhirlWindow(641, 481, &w);
    const Picture newPicture = RandomPicture(w, 21), oldPicture = RandomPicture(w, 22), start = RandomPicture(w, 23);
    Picture frames[kWhirlFamilyCount];
    for (WhirlFamily family : kFamilies) {
      FrameTables tables;
      MakeFrameTables(0, 1000, 0, family, &tables);
      frames[family] = start;
      RunKernels(family, w, tables, &frames[family], newPicture, oldPicture);
    }
    EXPECT_TRUE(frames[kFpuFamily] == frames[kMmxFamily]);
    EXPECT_TRUE(frames[kFpuFamily] == frames[kSse2Family]);
    int wrong = 0;
    for (int32_t v = 0; v < 481; ++v) {
      for (int32_t u = 0; u < 641; ++u) {
        const bool covered = u < 640 && v < 480;
        wrong += !SamePixel(w, frames[kMmxFamily], u, v, covered ? oldPicture : start, u, v);
      }
    }
    EXPECT_EQ(0, wrong);
  }

  // Colour arithmetic (no turn, so every pixel is written): white over white
  // at q = 128 gives 254; q = 0 is the
  // old picture and q = 256 the new one, byte for byte.
  {
    WhirlWindow w;
    MakeWhirlWindow(64, 48, &w);
    const Picture white = FilledPicture(w, 255), newPicture = RandomPicture(w, 31), oldPicture = RandomPicture(w, 32);
    for (WhirlFamily family : kFamilies) {
      SCOPED_TRACE(FamilyName(family));
      FrameTables tables;
      MakeUniformTables(1.0, 0.0, 128, family, &tables);
      Picture frame = FilledPicture(w, 0);
      RunKernels(family, w, tables, &frame, white, white);
      EXPECT_EQ(FilledPicture(w, 254), frame);
      for (int32_t q : {0, 256}) {
        MakeUniformTables(1.0, 0.0, q, family, &tables);
        RunKernels(family, w, tables, &frame, newPicture, oldPicture);
        EXPECT_EQ(0, CountDifferentBytes(w, frame.data(), (q ? newPicture : oldPicture).data())) << "q " << q;
      }
    }
  }

  // A turned offset of exactly -cx or -cy is refused though that column or
  // row exists. Find turns where that happens to a first pair and check that
  // its output pixel is left alone.
  for (WhirlFamily family : kFamilies) {
    WhirlWindow w;
    MakeWhirlWindow(20, 14, &w);
    const int32_t cx = 10, cy = 7;
    const Picture newPicture = RandomPicture(w, 41), oldPicture = RandomPicture(w, 42);
    int found = 0;
    for (int degree = 0; degree < 360 && found < 4; ++degree) {
      FrameTables tables;
      MakeUniformTables(cos(degree * kDegree), sin(degree * kDegree), 128, family, &tables);
      std::vector<bool> written;
      for (int32_t j = 0; j < cy; ++j) {
        for (int32_t i = 0; i < cx; ++i) {
          const TurnedOffsets t = i < cy ? ReferenceTurnSquare(family, i, j, tables.CosTable, tables.SinTable, 0)
                                         : ReferenceTurnSides(family, i, j, tables.CosTable, tables.SinTable, 0);
          const bool edge = (t.X == -cx && -cy < t.Y && t.Y < cy) || (t.Y == -cy && -cx < t.X && t.X < cx);
          if (!edge) continue;
          if (written.empty()) written = WrittenPixels(family, w, tables, newPicture, oldPicture);
          EXPECT_FALSE(written[(size_t)(cy + j) * 20 + cx + i]) << FamilyName(family) << " turn " << degree;
          ++found;
        }
      }
    }
    EXPECT_GT(found, 0) << FamilyName(family);
  }
}

}  // namespace
