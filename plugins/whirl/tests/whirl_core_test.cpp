// The portable core: geometry, supported sizes, MMX constants, the distance
// map, the frame tables and the reference's turned offsets.
#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include "distance_map.h"
#include "frame_tables.h"
#include "mmx_constants.h"
#include "reference_kernels.h"
#include "whirl_geometry.h"
#include "whirl_test_support.h"

namespace {

const double kPi = 3.14159265358979323846;

// Halves round down, so 641 x 481 has the centre of 640 x 480. L is the row's bytes padded to a
// multiple of 4: 641 pixels take 1923 bytes and get 1924, 2 pixels take 6 and get 8.
TEST(WhirlGeometry, DerivedFromTheWindowSize) {
  struct Case {
    int32_t width, height, cx, cy, L;
  } cases[] = {{640, 480, 320, 240, 1920}, {641, 481, 320, 240, 1924}, {801, 600, 400, 300, 2404},
               {20, 14, 10, 7, 60},       {2, 2, 1, 1, 8},            {3, 3, 1, 1, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    WhirlGeometry g;
    DeriveWhirlGeometry(c.width, c.height, &g);
    EXPECT_EQ(c.cx, g.cx);
    EXPECT_EQ(c.cy, g.cy);
    EXPECT_EQ(c.cx - c.cy, g.dx);
    EXPECT_EQ(c.L, g.L);
    EXPECT_EQ((float)c.cy, g.cyFloat);
    EXPECT_EQ(c.cy * c.L + 3 * c.cx, g.CentreOffset);
  }
  WhirlGeometry g;
  DeriveWhirlGeometry(640, 480, &g);
  // A square row of 240 visits advances the first stream by 720 bytes, so 1920 - 720 leads to the
  // next row. The second stream goes back one picture row per visit, so it returns by 240 rows and
  // moves on one pixel.
  EXPECT_EQ(1920 - 720, g.SquareRowStep1);
  EXPECT_EQ(240 * 1920 + 3, g.SquareRowStep2);
  // The side columns start at 240, and 3 * 240 - 3 = 717 is one pixel before them. They are 320 -
  // 240 = 80 pixels wide, the 240 bytes in both row steps.
  EXPECT_EQ(717, g.SideStart1);
  EXPECT_EQ(717 - 1920, g.SideStart2);
  EXPECT_EQ(1920 - 240, g.SideRowStep1);
  EXPECT_EQ(-(1920 + 240), g.SideRowStep2);
}

// The halved sizes decide: both must be at least 1, cy may not exceed cx, and cx may not exceed
// 400. So 6 x 7 passes with 3 and 3, while 640 x 642 fails with cy = 321.
TEST(WhirlGeometry, SupportedWindows) {
  struct Case {
    int32_t width, height;
    int supported;
  } cases[] = {
      {640, 480, 1}, {2, 2, 1},    {801, 600, 1}, {801, 801, 1}, {480, 480, 1}, {6, 7, 1},
      {1, 1, 0},     {1, 600, 0},  {600, 1, 0},   {0, 0, 0},     {-640, 480, 0},
      {802, 600, 0},  // cx 401: past the square table
      {1000, 600, 0}, {4, 6, 0},   // cy above cx
      {640, 641, 1},  {640, 642, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.supported, IsSupportedWindow(c.width, c.height)) << c.width << " x " << c.height;
  }
}

// The coordinate lanes are (-j, i, j, i), so the row step (-1, -240, 1, -240) moves to the next j
// and takes i back to its start. Low limits are 1 - limit, such as -319 for 320. The square's
// second pair has offsets -1920 and 3 because its quarter turn reads at 3 Y - 1920 X.
TEST(MmxConstants, LanesFromTheGeometry) {
  WhirlGeometry g;
  DeriveWhirlGeometry(640, 480, &g);
  MmxConstants k;
  BuildMmxConstants(&g, &k);
  struct Case {
    const int16_t* lanes;
    int16_t expected[4];
  } cases[] = {
      {k.MmxLimitHigh, {320, 240, 240, 320}},     {k.MmxLimitLow, {-319, -239, -239, -319}},
      {k.MmxSquareRowStep, {-1, -240, 1, -240}},  {k.MmxSquareOffsets, {3, 1920, -1920, 3}},
      {k.MmxSideRowStep, {-1, -80, 1, -80}},      {k.MmxSideOffsets, {3, 1920, 1920, 3}},
      {k.MmxSideStart, {0, 240, 0, 240}},
  };
  for (const Case& c : cases) {
    for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(c.expected[lane], c.lanes[lane]) << "lane " << lane;
  }
}

TEST(DistanceMap, RingIndicesAndSquares) {
  WhirlWindow w;
  MakeWhirlWindow(640, 480, &w);
  const auto D = [&](int i, int j) { return (int)w.distanceMap[(size_t)j * w.geometry.cx + i]; };
  EXPECT_EQ(5, D(3, 4));
  EXPECT_EQ(127, D(127, 0));
  EXPECT_EQ(0, D(128, 0));
  // The root 141.42 is nearest to ring 141, stored as 141 - 128 = 13.
  EXPECT_EQ(13, D(100, 100));

  // The largest map holds every offset any supported window has; its single
  // precision roots must give the exactly rounded ring of each. The square
  // table is written for the columns only, and the map not past its end.
  const int32_t cx = kSquareTableSize, cy = kSquareTableSize;
  // The 16 bytes past the map and the 4 entries past the squares are guards: a write beyond the
  // end changes their 0xEE fill.
  std::vector<uint8_t> map((size_t)cx * cy + 16, 0xEE);
  uint32_t squares[kSquareTableSize + 4];
  memset(squares, 0xEE, sizeof squares);
  FillDistanceMap(map.data(), cx, cy, squares);
  int wrong = 0;
  for (int32_t j = 0; j < cy; ++j) {
    for (int32_t i = 0; i < cx; ++i) wrong += map[(size_t)j * cx + i] != ReferenceRingIndex(i, j);
  }
  EXPECT_EQ(0, wrong);
  for (size_t k = (size_t)cx * cy; k < map.size(); ++k) EXPECT_EQ(0xEE, map[k]);
  for (int32_t i = 0; i < cx; ++i) EXPECT_EQ((uint32_t)(i * i), squares[i]);
  for (int32_t i = cx; i < kSquareTableSize + 4; ++i) EXPECT_EQ(0xEEEEEEEEu, squares[i]);

  uint32_t fewSquares[kSquareTableSize];
  memset(fewSquares, 0xEE, sizeof fewSquares);
  std::vector<uint8_t> small(10 * 7);
  FillDistanceMap(small.data(), 10, 7, fewSquares);
  EXPECT_EQ(81u, fewSquares[9]);
  EXPECT_EQ(0xEEEEEEEEu, fewSquares[10]);
}

// h is e / 2 rounded down, p is h / duration and q is 512 p rounded. For e = 5 and duration 5, h =
// 2, p = 0.4 and 204.8 rounds to q = 205. An odd e gives the same values as the even one below it.
TEST(FrameTables, FrameParameters) {
  struct Case {
    uint32_t e;
    int32_t duration;
    uint32_t h;
    double p;
    int32_t q;
  } cases[] = {{0, 1000, 0, 0.0, 0},      {1, 1000, 0, 0.0, 0},    {500, 1000, 250, 0.25, 128},
               {1000, 1000, 500, 0.5, 256}, {5, 5, 2, 0.4, 205},   {999, 1000, 499, 0.499, 255},
               {3, 1000, 1, 0.001, 1}};  // 0.512 rounds up
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "e " << c.e << " duration " << c.duration);
    const FrameParameters f = ComputeFrameParameters(c.e, c.duration, 0);
    EXPECT_EQ(c.h, f.h);
    EXPECT_DOUBLE_EQ(c.p, f.p);
    EXPECT_EQ(c.q, f.q);
  }
  // Halves go to the even neighbour: 512 * 5 / 1024 = 2.5 gives 2.
  EXPECT_EQ(2, ComputeFrameParameters(10, 1024, 0).q);
  EXPECT_EQ(4, ComputeFrameParameters(14, 1024, 0).q);  // 3.5

  const FrameParameters start = ComputeFrameParameters(0, 1000, 0);
  EXPECT_EQ(0.0, start.A);
  EXPECT_EQ(0.0, start.B);
  const FrameParameters middle = ComputeFrameParameters(500, 1000, 0);
  EXPECT_NEAR(kPi / 4, middle.theta, 1e-15);
  EXPECT_NEAR(kPi * (sqrt(2.0) - 1), middle.A, 1e-12);
  EXPECT_NEAR(1.301290, middle.A, 1e-6);
  // B ends at the float nearest to 2 pi, not at 2 pi itself, so at half time it is compared with
  // pi under a tolerance.
  EXPECT_NEAR(kPi, middle.B, 1e-6);
  const FrameParameters end = ComputeFrameParameters(1000, 1000, 0);
  EXPECT_NEAR(0.0, end.A, 1e-15);
  EXPECT_DOUBLE_EQ((double)6.2831855f, end.B);
  const FrameParameters mirrored = ComputeFrameParameters(500, 1000, 1);
  // Turning the other way negates both angles and leaves the fade level alone.
  EXPECT_EQ(-middle.A, mirrored.A);
  EXPECT_EQ(-middle.B, mirrored.B);
  EXPECT_EQ(middle.q, mirrored.q);
}

TEST(FrameTables, RingTablesAtTheWorkedTimes) {
  FrameTables fpu, mmx;
  MakeFrameTables(0, 1000, 0, kFpuFamily, &fpu);
  MakeFrameTables(0, 1000, 0, kMmxFamily, &mmx);
  for (int r = 0; r < kRingCount; ++r) {
    EXPECT_EQ(1.0f, fpu.CosTable.fpu[r]);
    EXPECT_EQ(0.0f, fpu.SinTable.fpu[r]);
    EXPECT_EQ(16384, mmx.CosTable.mmx[r]);
    EXPECT_EQ(0, mmx.SinTable.mmx[r]);
  }

  MakeFrameTables(500, 1000, 0, kFpuFamily, &fpu);
  MakeFrameTables(500, 1000, 0, kMmxFamily, &mmx);
  // B is pi here and the ripple sin(r pi / 64) is zero on these three rings, so they turn by half
  // a circle.
  for (int r : {0, 64, 128}) {
    EXPECT_EQ(-1.0f, fpu.CosTable.fpu[r]);
    EXPECT_NEAR(0.0, fpu.SinTable.fpu[r], 1e-6);
    EXPECT_EQ(-16384, mmx.CosTable.mmx[r]);
    EXPECT_EQ(0, mmx.SinTable.mmx[r]);
  }
  // Ring 32 has the full ripple and turns by pi + 1.301290, ring 96 by pi - 1.301290, so their
  // cosines agree and their sines differ in sign.
  EXPECT_NEAR(-0.266255, fpu.CosTable.fpu[32], 1e-6);
  EXPECT_NEAR(-0.963903, fpu.SinTable.fpu[32], 1e-6);
  EXPECT_NEAR(-0.266255, fpu.CosTable.fpu[96], 1e-6);
  EXPECT_NEAR(0.963903, fpu.SinTable.fpu[96], 1e-6);
  EXPECT_EQ(-4362, mmx.CosTable.mmx[32]);  // 16384 * -0.266255
  EXPECT_EQ(-15793, mmx.SinTable.mmx[32]);
  EXPECT_EQ(-4362, mmx.CosTable.mmx[96]);
  EXPECT_EQ(15793, mmx.SinTable.mmx[96]);

  MakeFrameTables(1000, 1000, 0, kFpuFamily, &fpu);
  MakeFrameTables(1000, 1000, 0, kMmxFamily, &mmx);
  for (int r = 0; r < kRingCount; ++r) {
    EXPECT_EQ(1.0f, fpu.CosTable.fpu[r]);
    // The float 6.2831855 lies about 1.7e-7 above 2 pi, and the sine shows it. Scaled by 16384
    // that is about 0.003, which rounds to 0 in the MMX table.
    EXPECT_NEAR(0.00000017, fpu.SinTable.fpu[r], 1e-8);
    EXPECT_EQ(16384, mmx.CosTable.mmx[r]);
    EXPECT_EQ(0, mmx.SinTable.mmx[r]);
  }
}

TEST(FrameTables, EveryRingTurnsByItsRipple) {
  // Each ring r turns by B + A sin(r pi / 64): the 33 sines and their mirror
  // copies must land on the right rings, in both directions.
  for (int counterClockwise = 0; counterClockwise <= 1; ++counterClockwise) {
    for (uint32_t e : {137u, 333u, 500u, 871u}) {
      const FrameParameters f = ComputeFrameParameters(e, 1000, counterClockwise);
      FrameTables fpu, mmx;
      MakeFrameTables(e, 1000, counterClockwise, kFpuFamily, &fpu);
      MakeFrameTables(e, 1000, counterClockwise, kMmxFamily, &mmx);
      for (int r = 0; r < kRingCount; ++r) {
        SCOPED_TRACE(testing::Message() << "e " << e << " ring " << r << " ccw " << counterClockwise);
        const double angle = f.B + f.A * sin(r * kPi / 64);
        EXPECT_NEAR(cos(angle), fpu.CosTable.fpu[r], 1e-6);
        EXPECT_NEAR(sin(angle), fpu.SinTable.fpu[r], 1e-6);
        // Rounding to an integer costs up to 0.5; the remaining 0.01 allows for the error of the
        // computed cosine and sine.
        EXPECT_NEAR(16384 * cos(angle), mmx.CosTable.mmx[r], 0.51);
        EXPECT_NEAR(16384 * sin(angle), mmx.SinTable.mmx[r], 0.51);
      }
    }
  }
}

TEST(FrameTables, FadeWeightsAreTheFloors) {
  uint8_t newWeights[256], oldWeights[256];
  for (int32_t q = 0; q <= 256; ++q) {
    BuildFadeTables(q, newWeights, oldWeights);
    for (int v = 0; v < 256; ++v) {
      ASSERT_EQ(v * q / 256, newWeights[v]) << "q " << q << " v " << v;
      ASSERT_EQ(v * (256 - q) / 256, oldWeights[v]) << "q " << q << " v " << v;
    }
    // Both tables are largest at 255, so this bounds the sum for any two bytes and a blended byte
    // cannot overflow.
    EXPECT_LE(newWeights[255] + oldWeights[255], 255);
  }
  BuildFadeTables(128, newWeights, oldWeights);
  // 255 * 128 / 256 is 127.5 and each half loses its fraction, so white faded into white gives
  // 254.
  EXPECT_EQ(127, newWeights[255]);
  EXPECT_EQ(127, oldWeights[255]);
}

TEST(ReferenceKernels, TheWorkedVisit) {
  // Ring angle 0.5 at (i, j) = (10, 7).
  FrameTables fpu, mmx;
  MakeUniformTables(cos(0.5), sin(0.5), 0, kFpuFamily, &fpu);
  MakeUniformTables(cos(0.5), sin(0.5), 0, kMmxFamily, &mmx);
  EXPECT_EQ(0.87758255f, fpu.CosTable.fpu[0]);
  EXPECT_EQ(0.47942555f, fpu.SinTable.fpu[0]);
  EXPECT_EQ(14378, mmx.CosTable.mmx[0]);
  EXPECT_EQ(7855, mmx.SinTable.mmx[0]);

  // For X, 10 c = 8.776 rounds to 9, then 9 - 3.356 = 5.644 rounds to 6. The MMX family below
  // rounds only once, and 8.776 - 3.356 = 5.42 gives 5.
  TurnedOffsets t = ReferenceTurnSquare(kFpuFamily, 10, 7, fpu.CosTable, fpu.SinTable, 0);
  EXPECT_EQ(6, t.X);
  EXPECT_EQ(11, t.Y);
  t = ReferenceTurnSides(kFpuFamily, 10, 7, fpu.CosTable, fpu.SinTable, 0);
  EXPECT_EQ(6, t.X);
  EXPECT_EQ(11, t.Y);
  EXPECT_EQ(12, t.X2);
  EXPECT_EQ(-1, t.Y2);
  t = ReferenceTurnSquare(kMmxFamily, 10, 7, mmx.CosTable, mmx.SinTable, 0);
  EXPECT_EQ(5, t.X);
  EXPECT_EQ(11, t.Y);
  t = ReferenceTurnSides(kMmxFamily, 10, 7, mmx.CosTable, mmx.SinTable, 0);
  EXPECT_EQ(5, t.X);
  EXPECT_EQ(11, t.Y);
  EXPECT_EQ(12, t.X2);
  // The sum is -22096 + 8192 = -13904, whose floor over 16384 is -1; truncation would give 0.
  EXPECT_EQ(-1, t.Y2);
}

TEST(ReferenceKernels, HalvesOfEachFamily) {
  // FPU: two roundings, halves to even (x c = 2.5 -> 2, then 2 - 0 = 2).
  // MMX: one rounding of the fixed-point sum, halves upward.
  FrameTables fpu, mmx;
  MakeUniformTables(0.5, 0.0, 0, kFpuFamily, &fpu);
  MakeUniformTables(0.5, 0.0, 0, kMmxFamily, &mmx);
  EXPECT_EQ(2, ReferenceTurnSquare(kFpuFamily, 5, 0, fpu.CosTable, fpu.SinTable, 0).X);
  EXPECT_EQ(4, ReferenceTurnSquare(kFpuFamily, 7, 0, fpu.CosTable, fpu.SinTable, 0).X);
  EXPECT_EQ(3, ReferenceTurnSquare(kMmxFamily, 5, 0, mmx.CosTable, mmx.SinTable, 0).X);
  MakeUniformTables(-0.5, 0.0, 0, kFpuFamily, &fpu);
  MakeUniformTables(-0.5, 0.0, 0, kMmxFamily, &mmx);
  EXPECT_EQ(-2, ReferenceTurnSquare(kFpuFamily, 3, 0, fpu.CosTable, fpu.SinTable, 0).X);  // -1.5
  // 3 * -8192 + 8192 = -16384 gives -1, so -1.5 rounds upward where the FPU family goes to the
  // even -2.
  EXPECT_EQ(-1, ReferenceTurnSquare(kMmxFamily, 3, 0, mmx.CosTable, mmx.SinTable, 0).X);
}

}  // namespace
