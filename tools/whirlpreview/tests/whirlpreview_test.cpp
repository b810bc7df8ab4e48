// The parts of whirlpreview that decide: the command line, the frame times
// and delays, the sheet's frames and grid, and where two frames differ.
#include <gtest/gtest.h>

#include <numeric>

#include "family_check.h"
#include "frame_schedule.h"
#include "preview_options.h"
#include "whirl_render.h"

namespace {

// Takes the arguments by value, so putting the program's name in front leaves the caller's list
// alone. The parser gets the list as main would pass it, with the name at index 0.
int Parse(std::vector<const char*> args, PreviewOptions* o, std::string* error) {
  args.insert(args.begin(), "whirlpreview");
  return ParsePreviewOptions((int)args.size(), args.data(), o, error);
}

TEST(WhirlpreviewOptions, AcceptedCommandLines) {
  PreviewOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"a.png", "b.jpg", "-o", "out.webp"}, &o, &error)) << error;
  EXPECT_EQ("a.png", o.oldPath);
  EXPECT_EQ("b.jpg", o.newPath);
  EXPECT_EQ(kWebpOutput, o.outputKind);
  EXPECT_EQ(1000, o.duration);
  EXPECT_EQ(30, o.fps);
  EXPECT_EQ(kPluginsChoice, o.family);
  EXPECT_EQ(0, o.width);

  // A value may follow its option after an equals sign or as the next argument. 0 and 240 are
  // accepted ends of their ranges: -5 and 241 are refused in the table below.
  ASSERT_TRUE(Parse({"--duration=0", "--fps", "240", "--options", "l", "--size", "641x481", "--family", "x87", "a",
                     "b", "-o", "F/"},
                    &o, &error))
      << error;
  EXPECT_EQ(0, o.duration);
  EXPECT_EQ(240, o.fps);
  EXPECT_EQ("l", o.optionsText);
  EXPECT_EQ(641, o.width);
  EXPECT_EQ(481, o.height);
  EXPECT_EQ(kChooseX87, o.family);
  EXPECT_EQ(kFolderOutput, o.outputKind);

  // The ending is matched whatever its case. A .png output goes with --sheet here; a folder or a
  // name without an ending is refused with it.
  ASSERT_TRUE(Parse({"a", "b", "-o", "S.PNG", "--sheet", "9"}, &o, &error)) << error;
  EXPECT_EQ(kSheetOutput, o.outputKind);
  EXPECT_EQ(9, o.sheet);
  // With --family all the output may be left out, while the same two pictures alone are refused.
  // As o still holds the sheet from the call before, the parser has to set outputKind afresh.
  ASSERT_TRUE(Parse({"a", "b", "--family", "all"}, &o, &error)) << error;
  EXPECT_EQ(kNoOutput, o.outputKind);
  // After -- an argument that begins with a dash is a picture, so -b becomes NEW and not an
  // unknown option.
  ASSERT_TRUE(Parse({"a", "-o", "x.gif", "--", "-b"}, &o, &error)) << error;
  EXPECT_EQ("-b", o.newPath);
  EXPECT_EQ(kGifOutput, o.outputKind);
  // Help succeeds without pictures or output, and the unknown option after it does not turn the
  // call into a failure.
  ASSERT_TRUE(Parse({"--help", "--bogus"}, &o, &error));
  EXPECT_TRUE(o.help);
}

TEST(WhirlpreviewOptions, RefusedCommandLines) {
  const struct {
    std::vector<const char*> args;
    // A fragment that the error text must contain, so the wording around it can change without
    // breaking the case.
    const char* message;
  } cases[] = {
      {{}, "no pictures"},
      {{"a", "-o", "o.gif"}, "NEW is missing"},
      {{"a", "b", "c", "-o", "o.gif"}, "more than two"},
      {{"a", "b"}, "no output"},
      {{"a", "b", "-o", "o.mp4"}, "must end in .webp, .gif or /"},
      {{"a", "b", "-o", "o"}, "must end in"},
      {{"a", "b", "-o", "o.gif", "--duration", "-5"}, "bad duration \"-5\""},
      {{"a", "b", "-o", "o.gif", "--duration", "60001"}, "bad duration"},
      {{"a", "b", "-o", "o.gif", "--duration", "1e3"}, "bad duration"},
      {{"a", "b", "-o", "o.gif", "--duration", ""}, "bad duration"},
      {{"a", "b", "-o", "o.gif", "--fps", "0"}, "bad frame rate \"0\""},
      {{"a", "b", "-o", "o.gif", "--fps", "241"}, "bad frame rate"},
      {{"a", "b", "-o", "o.gif", "--fps", "29.97"}, "bad frame rate"},
      {{"a", "b", "-o", "o.gif", "--size", "640"}, "bad size"},
      {{"a", "b", "-o", "o.gif", "--size", "640x"}, "bad size"},
      {{"a", "b", "-o", "o.gif", "--size", "0x480"}, "bad size"},
      {{"a", "b", "-o", "o.gif", "--family", "sse"}, "unknown family"},
      {{"a", "b", "-o", "o.gif", "--sheet", "1"}, "bad sheet size"},
      {{"a", "b", "-o", "dir/", "--sheet", "4"}, "--sheet writes one picture"},
      {{"a", "b", "-o", "sheet", "--sheet", "4"}, "--sheet writes one picture"},
      {{"a", "b", "--family", "all", "--sheet", "4"}, "no output"},
      {{"a", "b", "-o"}, "-o needs a value"},
      {{"a", "b", "-o", "o.gif", "--colour", "red"}, "unknown option --colour"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that no option or message left by one refusal can satisfy the next.
    PreviewOptions o;
    std::string error;
    std::string line;
    for (const char* arg : c.args) line += std::string(" ") + arg;
    EXPECT_FALSE(Parse(c.args, &o, &error)) << line;
    EXPECT_NE(std::string::npos, error.find(c.message)) << line << ": " << error;
  }
}

TEST(WhirlpreviewSchedule, FrameTimesAreWhatAPlayerSees) {
  // Frame k at k * 1000 / fps ms rounded down, while not past the duration.
  const std::vector<uint32_t> thirty = TransitionFrameTimes(1000, 30);
  // Both ends count: frame 30 falls at 30 * 1000 / 30 = 1000 ms, which is not past the duration,
  // so frames 0 to 30 make 31.
  ASSERT_EQ(31u, thirty.size());
  EXPECT_EQ(0u, thirty[0]);
  EXPECT_EQ(33u, thirty[1]);
  EXPECT_EQ(66u, thirty[2]);
  EXPECT_EQ(500u, thirty[15]);
  EXPECT_EQ(1000u, thirty[30]);
  // Frame 2 is at 2000 / 7 = 285 ms; frame 3 would be at 428 ms, past 299, and is left out.
  EXPECT_EQ(std::vector<uint32_t>({0, 142, 285}), TransitionFrameTimes(299, 7));
  EXPECT_EQ(std::vector<uint32_t>({0}), TransitionFrameTimes(1, 1));
  // The plug-in draws no frame for no duration.
  EXPECT_TRUE(TransitionFrameTimes(0, 30).empty());
  // At 1000 fps the frames are 1 ms apart, so a longest duration of 60000 ms gives frames 0 to
  // 60000. The rate is above the 240 that the command line accepts; the schedule itself takes it.
  EXPECT_EQ(60001u, TransitionFrameTimes(kLongestDuration, 1000).size());
}

TEST(WhirlpreviewSchedule, DelaysAddUpToTheFrameTimes) {
  // The last argument is the number of time units in a second. Starts are rounded to the nearest
  // unit and a delay is the gap between two of them: 0, 33, 67, 100 gives 33, 34, 33. The frame
  // times above round down instead, with frame 2 at 66.
  EXPECT_EQ(std::vector<uint32_t>({33, 34, 33, 33, 34, 33}), FrameDelays(6, 30, 1000));
  EXPECT_EQ(std::vector<uint32_t>({3, 4, 3, 3, 4, 3}), FrameDelays(6, 30, 100));
  EXPECT_EQ(std::vector<uint32_t>({4, 4, 4}), FrameDelays(3, 25, 100));
  for (int32_t fps : {1, 7, 24, 30, 60, 240}) {
    const std::vector<uint32_t> delays = FrameDelays(100, fps, 100);
    const uint64_t sum = std::accumulate(delays.begin(), delays.end(), (uint64_t)0);
    // This is 100 * 100 / fps rounded to nearest in integers. At 7 fps it is 20007 / 14 = 1429, so
    // the rounding of single delays must not pile up over the 100 frames.
    EXPECT_EQ((2 * 100 * 100 + (uint64_t)fps) / (2 * fps), sum) << fps;
    // A delay may be the whole quotient or one more. At 240 fps that allows 0 or 1, and the 100
    // delays add up to 42, so many of them are 0.
    for (uint32_t d : delays) EXPECT_LE(d, 100 / (uint32_t)fps + 1) << fps;
  }
}

TEST(WhirlpreviewSchedule, FramesStartWhereTheDelaysBeforeThemEnd) {
  for (int32_t fps : {7, 30, 240}) {
    const std::vector<uint32_t> delays = FrameDelays(50, fps, 1000);
    uint64_t sum = 0;
    for (size_t k = 0; k < delays.size(); ++k) {
      EXPECT_EQ(sum, FrameStart(k, fps, 1000)) << fps << " fps, frame " << k;
      sum += delays[k];
    }
    // Index 50 is one past the last frame, so its start is the end of frame 49: at 7 fps, 50000 /
    // 7 gives 7143 ms.
    EXPECT_EQ(sum, FrameStart(50, fps, 1000)) << fps;
  }
}

TEST(WhirlpreviewSchedule, SheetCaptionsEndAtTheTransitionsEnd) {
  const struct {
    int32_t duration, fps;
    // An index into the frame times; one equal to their count stands for the final picture,
    // captioned with the duration. 1516 ms at 33 fps has 51 times, the last at 1515 ms, so k = 51
    // is the final picture.
    size_t k;
    const char* caption;
  } cases[] = {
      {1500, 30, 0, "0 ms"},
      {1500, 30, 1, "33 ms"},
      {1500, 30, 45, "1500 ms"},
      {1500, 30, 46, "1500 ms, final picture"},  // not the next frame time, 1533
      {1516, 33, 51, "1516 ms, final picture"},
      {5, 30, 1, "5 ms, final picture"},
      {0, 30, 0, "0 ms, final picture"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.caption, SheetCaption(c.k, TransitionFrameTimes(c.duration, c.fps), c.duration))
        << c.duration << " ms at " << c.fps << " fps, frame " << c.k;
  }
}

TEST(WhirlpreviewSchedule, SheetFramesAndGrid) {
  EXPECT_EQ(std::vector<size_t>({0, 31}), SheetFrames(32, 2));
  // The picks are spread evenly from first to last and rounded to nearest: steps of 31 / 5 = 6.2
  // give 18.6 and 24.8, hence 19 and 25.
  EXPECT_EQ(std::vector<size_t>({0, 6, 12, 19, 25, 31}), SheetFrames(32, 6));
  EXPECT_EQ(std::vector<size_t>({0, 1, 2}), SheetFrames(3, 3));
  const struct {
    size_t n;
    int32_t columns, rows;
  } grids[] = {{2, 2, 1}, {4, 2, 2}, {5, 3, 2}, {6, 3, 2}, {7, 3, 3}, {9, 3, 3}, {10, 4, 3}};
  // The columns are the square root of n rounded up, and the rows are as many as n then needs: 10
  // frames take 4 columns and 3 rows, with two cells left over.
  for (const auto& g : grids) {
    const SheetGrid grid = SheetGridFor(g.n);
    EXPECT_EQ(g.columns, grid.columns) << g.n;
    EXPECT_EQ(g.rows, grid.rows) << g.n;
  }
}

TEST(WhirlpreviewFamilies, FirstDifferenceCountsFromTheTopLeft) {
  WhirlWindow w;
  MakeWhirlWindow(5, 4, &w);  // rows of 16 bytes, the last one padding
  Picture a = FilledPicture(w, 7), b = a;
  EXPECT_FALSE(FirstDifference(w, a, b).found);
  b[15] = 0;  // row padding is not a pixel
  EXPECT_FALSE(FirstDifference(w, a, b).found);
  b[0 * 16 + 3 * 4 + 2] = 9;  // bottom row, last pixel, red
  // Rows are stored bottom up, so buffer row 2 of 4 is y = 4 - 1 - 2 = 1. This byte lies later in
  // memory than the one changed above, yet must be found first, which a plain scan of the buffer
  // would get wrong.
  b[2 * 16 + 3 * 1 + 0] = 8;  // second row from the top, column 1, blue
  const PixelDifference d = FirstDifference(w, a, b);
  ASSERT_TRUE(d.found);
  EXPECT_EQ(1, d.x);
  EXPECT_EQ(1, d.y);
  EXPECT_EQ(7, d.first[0]);
  EXPECT_EQ(8, d.second[0]);
  // Puts the blue byte back to the fill value, which leaves only the bottom row's difference, at x
  // 4, y 3.
  b[2 * 16 + 3] = 7;
  EXPECT_EQ(4, FirstDifference(w, a, b).x);
  EXPECT_EQ(3, FirstDifference(w, a, b).y);
}

TEST(WhirlpreviewFamilies, CheckFindsTheFirstFrameAndPixelThatDiffer) {
  WhirlWindow w;
  MakeWhirlWindow(64, 48, &w);
  const Picture oldPicture = RandomPicture(w, 1), newPicture = RandomPicture(w, 2);
  const std::vector<uint32_t> times = TransitionFrameTimes(1000, 30);
  {
    FamilyCheck check({kFpuFamily, kMmxFamily}, true, w, oldPicture, newPicture, 1000, 0);
    for (uint32_t e : times) {
      // Each Draw is followed by one Compare, and the report's count of 31 frames comes from these
      // pairs.
      check.Draw(e);
      check.Compare();
    }
    std::string report;
    // Only differences from a family's own reference count in the result. The 29 frames in which
    // x87 and mmx differ from each other are reported but leave it at 0.
    EXPECT_EQ(0, check.Report(&report));
    EXPECT_EQ(
        "x87 and the reference of the x87 arithmetic: byte-equal in all 31 transition frames\n"
        "mmx and the reference of the integer arithmetic: byte-equal in all 31 transition frames\n"
        "x87 and mmx: 29 of 31 transition frames differ, as their arithmetic does by design\n",
        report);
  }
  // A wrong byte in frame 5 of the MMX family, in the centre pixel, which
  // every frame writes again.
  FamilyCheck check({kFpuFamily, kMmxFamily}, true, w, oldPicture, newPicture, 1000, 1);
  for (size_t k = 0; k < times.size(); ++k) {
    check.Draw(times[k]);
    // The change has to come between Draw and Compare to be seen. Buffer row 24 of 48 is y = 48 -
    // 1 - 24 = 23, and byte 3 * 32 + 1 is the green of column 32. Flipping a bit changes the byte
    // whatever its value, where storing a constant might not.
    if (k == 5) check.Frame(kMmxFamily)[24 * w.geometry.L + 3 * 32 + 1] ^= 0x10;
    check.Compare();
  }
  std::string report;
  EXPECT_EQ(1, check.Report(&report));
  EXPECT_NE(std::string::npos,
            report.find("mmx and the reference of the integer arithmetic DIFFER in 1 of 31 transition frames; first in "
                        "frame 5 (166 ms) at pixel x 32, y 23 from the top left"))
      << report;
  EXPECT_NE(std::string::npos, report.find("x87 and the reference of the x87 arithmetic: byte-equal")) << report;
}

}  // namespace
