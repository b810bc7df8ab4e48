// whirlpreview run as a program on small pictures: what it writes, read back
// through Magick++, against the plug-in's frames; and what a bad run leaves.
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <fstream>
#include <random>
#include <sstream>

#include <Magick++.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "decoded_webp.h"
#include "frame_schedule.h"
#include "picture_files.h"
#include "preview_output.h"
#include "whirl_kernels.h"
#include "whirl_render.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct ToolRun {
  int exitCode;
  std::string out, err;
};

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class WhirlpreviewRun : public testing::Test {
 protected:
  static void SetUpTestSuite() { Magick::InitializeMagick(NULL); }

  void SetUp() override {
    std::string made = MakeTempFolder("whirlpreview-test");
    ASSERT_FALSE(made.empty());
    dir_ = made;
    // whirlpreview's temporary folder, which it must leave as it found it;
    // the run's own comes back after the test.
    fs::create_directory(dir_ / "tmp");
    const char* temp = getenv("TMPDIR");
    runTemp_.reset(temp ? new std::string(temp) : nullptr);
    setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    if (mounted_) umount(mounted_->c_str());
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "whirlpreview left files in the temporary folder";
    if (runTemp_)
      setenv("TMPDIR", runTemp_->c_str(), 1);
    else
      unsetenv("TMPDIR");
    fs::remove_all(dir_);
  }

  // Runs whirlpreview with arguments (already quoted where needed).
  ToolRun Preview(const std::string& args) {
    // The line goes through the shell, so arguments with special characters need quotes. Both
    // streams are caught in files inside the test folder.
    const std::string command = std::string(WHIRLPREVIEW_EXE) + " " + args + " >" + (dir_ / "stdout").string() +
                                " 2>" + (dir_ / "stderr").string();
    const int status = system(command.c_str());
    // An exit code of -1 means the command did not end normally, which none of the expected codes
    // can match.
    ToolRun run = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir_ / "stdout"), ReadText(dir_ / "stderr")};
    // Deleted at once, so that Leftovers sees only what whirlpreview itself left behind.
    fs::remove(dir_ / "stdout");
    fs::remove(dir_ / "stderr");
    return run;
  }

  // Starts whirlpreview with `args`, stderr to the test folder, its address
  // space limited to `addressSpace` bytes.
  pid_t Start(const std::vector<std::string>& args, rlim_t addressSpace = RLIM_INFINITY) {
    const std::string err = (dir_ / "stderr").string();
    const pid_t child = fork();
    if (child == 0) {
      if (!freopen(err.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
      const struct rlimit limit = {addressSpace, addressSpace};
      setrlimit(RLIMIT_AS, &limit);
      std::vector<char*> argv = {(char*)WHIRLPREVIEW_EXE};
      for (const std::string& arg : args) argv.push_back((char*)arg.c_str());
      argv.push_back(nullptr);
      execv(WHIRLPREVIEW_EXE, argv.data());
      _exit(127);
    }
    return child;
  }

  // Waits for it: its status, and its peak resident memory in KiB.
  int Wait(pid_t child, long* peakKib = nullptr) {
    int status = 0;
    struct rusage usage;
    EXPECT_EQ(child, wait4(child, &status, 0, &usage));
    if (peakKib != nullptr) *peakKib = usage.ru_maxrss;
    return status;
  }

  // A picture of random pixels, saved as PNG.
  std::string NoisePicture(const char* name, int32_t width, int32_t height, uint32_t seed) {
    std::vector<uint8_t> bytes((size_t)width * height * 3);
    uint32_t x = seed;
    // A linear congruential generator that wraps at 32 bits; the top byte is used because the low
    // bits of such a generator repeat quickly. The same seed gives the same picture on each run.
    for (uint8_t& b : bytes) b = (uint8_t)((x = x * 1664525u + 1013904223u) >> 24);
    Magick::Image image((size_t)width, (size_t)height, "BGR", Magick::CharPixel, bytes.data());
    const std::string path = (dir_ / name).string();
    image.write(path);
    return path;
  }

  // The frames of the plug-in's family for the given times, then the final copy.
  std::vector<Picture> PluginFrames(WhirlFamily family, const WhirlWindow& w, const Picture& oldPicture,
                                    const Picture& newPicture, int32_t duration, int32_t fps, int counterClockwise) {
    std::vector<Picture> frames;
    // One buffer serves all the times and starts black, so pixels the kernels do not reach stay
    // black in each copy.
    Picture frame = FilledPicture(w, 0);
    for (uint32_t e : TransitionFrameTimes(duration, fps)) {
      RenderReferenceFrame(family, w, e, duration, counterClockwise, oldPicture, newPicture, &frame);
      frames.push_back(frame);
    }
    // Makes the list one longer than the frame times, the same count as PreviewOutput::FrameCount.
    frames.push_back(newPicture);
    return frames;
  }

  Picture Fitted(const std::string& path, const WhirlWindow& w) {
    Magick::Image image;
    std::string error;
    // An EXPECT does not end the helper: after a failed read it goes on with an empty image, and
    // the message tells why the later comparisons fail.
    EXPECT_TRUE(ReadPicture(path, &image, &error)) << error;
    return FitPicture(image, w);
  }

  // Every entry of the test folder besides the given ones, and of the
  // temporary folder (what a run left).
  std::vector<std::string> Leftovers(std::vector<std::string> expected) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name != "tmp" && std::find(expected.begin(), expected.end(), name) == expected.end()) left.push_back(name);
    }
    for (const auto& entry : fs::directory_iterator(dir_ / "tmp")) {
      left.push_back("tmp/" + entry.path().filename().string());
    }
    return left;
  }

  // A picture of a few flat colours in bands, saved as PNG.
  std::string BandPicture(const char* name, int32_t width, int32_t height, uint32_t seed) {
    static const uint8_t colours[][3] = {{250, 20, 20}, {20, 200, 40}, {30, 60, 240}, {240, 240, 0}, {0, 0, 0}};
    std::vector<uint8_t> bytes((size_t)width * height * 3);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        memcpy(&bytes[((size_t)y * width + x) * 3], colours[(x / 13 + y / 11 + seed) % 5], 3);
      }
    }
    Magick::Image image((size_t)width, (size_t)height, "RGB", Magick::CharPixel, bytes.data());
    const std::string path = (dir_ / name).string();
    image.write(path);
    return path;
  }

  fs::path dir_;
  std::unique_ptr<std::string> mounted_;
  std::unique_ptr<std::string> runTemp_;  // the TMPDIR the test run gave, if any
};

// Takes the image by value, so callers can pass a temporary or go on using theirs afterwards.
Picture PictureOf(const WhirlWindow& w, Magick::Image image) { return FitPicture(image, w); }

// A grey PNG of width x height pixels, small on disk, written byte for byte
// (ImageMagick would have to hold it whole to write it).
void WriteGreyPng(const fs::path& path, uint32_t width, uint32_t height) {
  std::string rows;
  for (uint32_t y = 0; y < height; ++y) rows += '\0' + std::string(width, '\x80');
  std::vector<uint8_t> packed(compressBound(rows.size()));
  uLongf packedSize = packed.size();
  ASSERT_EQ(Z_OK, compress2(packed.data(), &packedSize, (const Bytef*)rows.data(), rows.size(), 9));
  std::ofstream file(path, std::ios::binary);
  auto chunk = [&](const char* type, const std::string& data) {
    const std::string typed = type + data;
    const uint32_t crc = (uint32_t)crc32(0, (const Bytef*)typed.data(), typed.size());
    const uint32_t fields[2] = {htonl((uint32_t)data.size()), htonl(crc)};
    file.write((const char*)&fields[0], 4);
    file << typed;
    file.write((const char*)&fields[1], 4);
  };
  file << "\x89PNG\r\n\x1a\n";
  uint32_t size[2] = {htonl(width), htonl(height)};
  chunk("IHDR", std::string((const char*)size, 8) + std::string("\x08\0\0\0\0", 5));
  chunk("IDAT", std::string((const char*)packed.data(), packedSize));
  chunk("IEND", "");
}

// Compares each PNG with the reference rendering of the same time. The cases cover even and odd
// sizes, both directions, and a duration of 301 ms that is no multiple of the 100 ms between
// frames.
TEST_F(WhirlpreviewRun, FolderFramesAreThePluginsFrames) {
  const struct {
    int32_t width, height;
    const char* family;
    WhirlFamily kernels;
    const char* options;
    int32_t duration, fps;
  } cases[] = {
      {64, 48, "mmx", kMmxFamily, "", 1000, 30},
      {65, 49, "x87", kFpuFamily, "l", 500, 24},  // odd: the last column and top row stay black
      {40, 40, "mmx", kMmxFamily, "left", 301, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.family);
    // The same two names are used in each case, so these pictures overwrite those of the case
    // before.
    const std::string oldPath = NoisePicture("old.png", c.width, c.height, 1);
    const std::string newPath = NoisePicture("new.png", c.width, c.height, 2);
    const ToolRun run = Preview(oldPath + " " + newPath + " -o " + (dir_ / "frames/").string() + " --family " + c.family +
                            " --options '" + c.options + "' --duration " + std::to_string(c.duration) + " --fps " +
                            std::to_string(c.fps));
    ASSERT_EQ(0, run.exitCode) << run.err;
    WhirlWindow w;
    MakeWhirlWindow(c.width, c.height, &w);
    const Picture oldPicture = Fitted(oldPath, w), newPicture = Fitted(newPath, w);
    // The direction follows from the first letter of the options: "l" and "left" turn
    // counterclockwise, an empty string does not.
    const std::vector<Picture> expected =
        PluginFrames(c.kernels, w, oldPicture, newPicture, c.duration, c.fps, c.options[0] == 'l');
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "frames")) files += entry.is_regular_file();
    // An ASSERT, because the loop below builds its names from this count and would open files that
    // do not exist.
    ASSERT_EQ(expected.size(), files);
    for (size_t k = 0; k < expected.size(); ++k) {
      Magick::Image image((dir_ / "frames" / FrameFileName(k, files)).string());
      EXPECT_TRUE(PictureOf(w, image) == expected[k]) << "frame " << k;
    }
    // Frame 0 is the old picture where the kernels reach, the last the new one.
    const PixelDifference d = FirstDifference(w, expected.front(), oldPicture);
    // Width 65 is the odd case: its first frame must differ from the old picture, starting in the
    // black top row. At even sizes the two must be equal.
    if (c.width & 1) {
      ASSERT_TRUE(d.found);
      EXPECT_EQ(0, d.y);  // the top row first, black
      EXPECT_EQ(0, d.first[0] | d.first[1] | d.first[2]);
    } else {
      EXPECT_FALSE(d.found);
    }
    EXPECT_TRUE(expected.back() == newPicture);
    // Lets the next case start without an earlier folder, so its files are not counted with these.
    fs::remove_all(dir_ / "frames");
  }
}

TEST_F(WhirlpreviewRun, AnimationsReadBackAsAsked) {
  const std::string oldPath = NoisePicture("old.png", 64, 48, 3);
  const std::string newPath = NoisePicture("new.png", 64, 48, 4);
  WhirlWindow w;
  MakeWhirlWindow(64, 48, &w);
  const std::vector<Picture> expected =
      PluginFrames(FastestWhirlFamily(), w, Fitted(oldPath, w), Fitted(newPath, w), 1000, 30, 0);
  ASSERT_EQ(32u, expected.size());

  // GIF: every frame, in hundredths of a second adding up to the frame times.
  ToolRun run = Preview(oldPath + " " + newPath + " -o " + (dir_ / "a.gif").string());
  ASSERT_EQ(0, run.exitCode) << run.err;
  std::vector<Magick::Image> gif;
  Magick::readImages(&gif, (dir_ / "a.gif").string());
  ASSERT_EQ(expected.size(), gif.size());
  const std::vector<uint32_t> centiseconds = FrameDelays(gif.size(), 30, 100);
  for (size_t k = 0; k < gif.size(); ++k) {
    EXPECT_EQ(64u, gif[k].columns());
    EXPECT_EQ(48u, gif[k].rows());
    EXPECT_EQ(centiseconds[k], gif[k].animationDelay()) << "frame " << k;
  }

  // WebP: lossless, so every frame comes back byte for byte. The encoder
  // stores a frame equal to the one before it once, with both delays: here
  // the frame at 1000 ms and the final copy.
  run = Preview(oldPath + " " + newPath + " --fps 30 -o " + (dir_ / "a.webp").string());
  ASSERT_EQ(0, run.exitCode) << run.err;
  std::vector<Magick::Image> webp;
  Magick::readImages(&webp, (dir_ / "a.webp").string());
  ASSERT_EQ(expected.size() - 1, webp.size());
  // The encoder stores a frame's unchanged pixels as transparent, to be laid
  // over the frame before; ImageMagick 6 reads the frames without doing so.
  Magick::Image shown = webp[0];
  for (size_t k = 0; k < webp.size(); ++k) {
    if (k > 0) shown.composite(webp[k], webp[k].page().xOff(), webp[k].page().yOff(), Magick::OverCompositeOp);
    EXPECT_TRUE(PictureOf(w, shown) == expected[k]) << "frame " << k;
  }
  // The delays in milliseconds, from the file's frame chunks.
  const std::string file = ReadText(dir_ / "a.webp");
  std::vector<uint32_t> milliseconds;
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint8_t* chunk = (const uint8_t*)file.data() + at;
    const uint32_t size = chunk[4] | chunk[5] << 8 | chunk[6] << 16 | (uint32_t)chunk[7] << 24;
    if (memcmp(chunk, "ANMF", 4) == 0) {
      milliseconds.push_back(chunk[8 + 12] | chunk[8 + 13] << 8 | chunk[8 + 14] << 16);
      EXPECT_EQ(0, memcmp(chunk + 8 + 16, "VP8L", 4));  // lossless
    }
    at += 8 + size + (size & 1);
  }
  // The last two frames, equal, as one with both delays.
  std::vector<uint32_t> asked = FrameDelays(expected.size(), 30, 1000);
  asked[asked.size() - 2] += asked.back();
  asked.pop_back();
  EXPECT_EQ(asked, milliseconds);
}

// A frame (picture buffer layout) as red, green, blue bytes, top row first.
std::vector<uint8_t> TopDownRgb(const WhirlWindow& w, const Picture& frame) {
  std::vector<uint8_t> rgb((size_t)w.width * w.height * 3);
  for (int32_t y = 0; y < w.height; ++y) {
    const uint8_t* row = &frame[(size_t)(w.height - 1 - y) * w.geometry.L];
    for (int32_t x = 0; x < w.width; ++x) {
      for (int c = 0; c < 3; ++c) rgb[((size_t)y * w.width + x) * 3 + c] = row[3 * x + 2 - c];
    }
  }
  return rgb;
}

TEST_F(WhirlpreviewRun, WebpFramesDecodeToTheFoldersFrames) {
  // Decoded by libwebp, the animation shows the frames of the PNG folder of
  // the same run, byte for byte, each from its own start to the next one's; a
  // frame equal to the one before is one frame shown for both.
  const struct {
    int32_t width, height;
    const char* family;
    const char* options;
    int32_t duration, fps;
    size_t frames;  // in the file
  } cases[] = {
      {64, 48, "mmx", "", 1000, 30, 31},   // the frame at 1000 ms is the new picture
      {65, 49, "x87", "l", 500, 24, 14},   // odd: changes at odd offsets; a black edge
      {400, 300, "mmx", "", 1000, 30, 31}, // several groups of frames
      {64, 48, "x87", "", 5, 30, 2},       // one transition frame
      {64, 48, "mmx", "", 0, 30, 1},       // the final picture alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.family << " " << c.duration << " ms");
    const std::string pictures =
        NoisePicture("old.png", c.width, c.height, 23) + " " + NoisePicture("new.png", c.width, c.height, 24);
    const std::string common = " --family " + std::string(c.family) + " --options '" + c.options +
                               "' --duration " + std::to_string(c.duration) + " --fps " + std::to_string(c.fps);
    ToolRun run = Preview(pictures + common + " -o " + (dir_ / "frames/").string());
    ASSERT_EQ(0, run.exitCode) << run.err;
    run = Preview(pictures + common + " -o " + (dir_ / "a.webp").string());
    ASSERT_EQ(0, run.exitCode) << run.err;

    WhirlWindow w;
    MakeWhirlWindow(c.width, c.height, &w);
    struct Shown {
      std::vector<uint8_t> rgb;
      uint32_t end;
    };
    std::vector<Shown> expected;
    const size_t count = TransitionFrameTimes(c.duration, c.fps).size() + 1;
    for (size_t k = 0; k < count; ++k) {
      Magick::Image image((dir_ / "frames" / FrameFileName(k, count)).string());
      const std::vector<uint8_t> rgb = TopDownRgb(w, PictureOf(w, image));
      const uint32_t end = (uint32_t)FrameStart(k + 1, c.fps, 1000);
      if (!expected.empty() && expected.back().rgb == rgb) {
        expected.back().end = end;
      } else {
        expected.push_back({rgb, end});
      }
    }
    DecodedWebp webp;
    std::string error;
    ASSERT_TRUE(DecodeWebp((dir_ / "a.webp").string(), &webp, &error)) << error;
    EXPECT_EQ(c.width, webp.width);
    EXPECT_EQ(c.height, webp.height);
    EXPECT_EQ(0u, webp.loops);
    ASSERT_EQ(c.frames, webp.frames.size());
    ASSERT_EQ(expected.size(), webp.frames.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_TRUE(webp.frames[i].rgb == expected[i].rgb) << "frame " << i;
      EXPECT_TRUE(webp.frames[i].opaque) << "frame " << i;
      EXPECT_EQ(expected[i].end, webp.frames[i].end) << "frame " << i;
    }
    fs::remove_all(dir_ / "frames");
  }
}

TEST_F(WhirlpreviewRun, GifFramesKeepTheirColours) {
  // Pictures of five colours: the first frame and the final picture come back
  // exact; the blends between them within what 256 colours allow.
  const std::string oldPath = BandPicture("old.png", 96, 72, 0);
  const std::string newPath = BandPicture("new.png", 96, 72, 2);
  WhirlWindow w;
  MakeWhirlWindow(96, 72, &w);
  const Picture oldPicture = Fitted(oldPath, w), newPicture = Fitted(newPath, w);
  const std::vector<Picture> expected = PluginFrames(FastestWhirlFamily(), w, oldPicture, newPicture, 1000, 30, 0);
  const ToolRun run = Preview(oldPath + " " + newPath + " -o " + (dir_ / "a.gif").string());
  ASSERT_EQ(0, run.exitCode) << run.err;
  std::vector<Magick::Image> gif;
  Magick::readImages(&gif, (dir_ / "a.gif").string());
  ASSERT_EQ(expected.size(), gif.size());
  EXPECT_TRUE(PictureOf(w, gif.front()) == expected.front());
  EXPECT_TRUE(PictureOf(w, gif.back()) == newPicture);
  for (size_t k = 0; k < gif.size(); ++k) {
    const Picture shown = PictureOf(w, gif[k]);
    uint64_t difference = 0;
    for (size_t i = 0; i < shown.size(); ++i) difference += (uint64_t)abs(shown[i] - expected[k][i]);
    EXPECT_LT((double)difference / shown.size(), 4.0) << "frame " << k;
  }
}

TEST_F(WhirlpreviewRun, MemoryDoesNotGrowWithTheFrames) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space and holds freed memory back; "
                  "the plain build measures the memory";
#endif
  // Four times the frames, in an address space of 512 MiB: the peak resident
  // memory stays where it was. Frames kept to the end would add 18 to 50 MB.
  const std::string oldPath = NoisePicture("old.png", 96, 72, 25);
  const std::string newPath = NoisePicture("new.png", 96, 72, 26);
  const struct {
    const char* out;
    const char* sheet;
  } cases[] = {{"a.webp", "0"}, {"a.gif", "0"}, {"sheet.png", "4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    long peak[2];
    const char* durations[2] = {"10000", "40000"};  // 301 and 1201 frames
    for (int i = 0; i < 2; ++i) {
      std::vector<std::string> args = {oldPath, newPath, "--duration", durations[i], "-o", (dir_ / c.out).string()};
      if (strcmp(c.sheet, "0") != 0) args.insert(args.end(), {"--sheet", c.sheet});
      const int status = Wait(Start(args, (rlim_t)512 << 20), &peak[i]);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << ReadText(dir_ / "stderr");
      fs::remove(dir_ / c.out);
    }
    fs::remove(dir_ / "stderr");
    EXPECT_LT(peak[1] - peak[0], 8 * 1024) << "peak resident memory " << peak[0] << " KiB, then " << peak[1] << " KiB";
  }
}

TEST_F(WhirlpreviewRun, AStopAtAnyMomentLeavesNothing) {
  // SIGINT or SIGTERM at a random moment in the first third of a run (so
  // that a busy machine does not let it finish first): no output, nothing in
  // the temporary folder.
  const std::string oldPath = NoisePicture("old.png", 200, 150, 27);
  const std::string newPath = NoisePicture("new.png", 200, 150, 28);
  const std::vector<std::string> outputs[] = {
      {"-o", (dir_ / "a.webp").string()}, {"-o", (dir_ / "a.gif").string()},
      {"-o", (dir_ / "frames/").string()}, {"--sheet", "5", "-o", (dir_ / "sheet.png").string()}};
  const unsigned seed = (unsigned)time(nullptr);
  std::mt19937 random(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  for (const std::vector<std::string>& output : outputs) {
    std::vector<std::string> args = {oldPath, newPath, "--duration", "3000"};
    args.insert(args.end(), output.begin(), output.end());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(0, Wait(Start(args)));
    const long whole = (long)std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - started).count();
    fs::remove_all(dir_ / output.back());
    for (int signal : {SIGINT, SIGTERM, SIGINT, SIGTERM}) {
      const long moment = std::uniform_int_distribution<long>(0, whole / 3)(random);
      SCOPED_TRACE(testing::Message() << output.back() << ", signal " << signal << " after " << moment << " us of "
                                      << whole);
      const pid_t child = Start(args);
      usleep((useconds_t)moment);
      kill(child, signal);
      const int status = Wait(child);
      // Stopped (exit code 2); or ended by the signal before whirlpreview
      // could catch it, before it had made anything.
      EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 2) ||
                  (WIFSIGNALED(status) && WTERMSIG(status) == signal))
          << status << ": " << ReadText(dir_ / "stderr");
      fs::remove(dir_ / "stderr");
      EXPECT_EQ(std::vector<std::string>(), Leftovers({"old.png", "new.png"}));
    }
  }
}

TEST_F(WhirlpreviewRun, SheetHoldsTheAskedGrid) {
  const std::string oldPath = NoisePicture("old.png", 64, 48, 5);
  const std::string newPath = NoisePicture("new.png", 64, 48, 6);
  WhirlWindow w;
  MakeWhirlWindow(64, 48, &w);
  const std::vector<Picture> expected =
      PluginFrames(FastestWhirlFamily(), w, Fitted(oldPath, w), Fitted(newPath, w), 1000, 30, 0);
  const ToolRun run = Preview(oldPath + " " + newPath + " --sheet 7 -o " + (dir_ / "sheet.png").string());
  ASSERT_EQ(0, run.exitCode) << run.err;
  Magick::Image sheet((dir_ / "sheet.png").string());
  // 7 frames: 3 columns, 3 rows, a caption band of 20 pixels under each.
  ASSERT_EQ(3u * 64, sheet.columns());
  // The caption is the larger of 20 and 48 / 12 = 4, so a row is 68 pixels high and the sheet 204.
  ASSERT_EQ(3u * (48 + 20), sheet.rows());
  const std::vector<size_t> frames = SheetFrames(expected.size(), 7);
  for (size_t i = 0; i < frames.size(); ++i) {
    Magick::Image cell = sheet;
    // Cuts out the picture without its caption: cell 4 is in column 1 of row 1, at x = 64, y = 68.
    cell.crop(Magick::Geometry(64, 48, (ssize_t)(i % 3) * 64, (ssize_t)(i / 3) * 68));
    // A crop leaves the cell's offset on the page; resetting it makes the cell a plain 64 x 48
    // picture.
    cell.page(Magick::Geometry(0, 0));
    EXPECT_TRUE(PictureOf(w, cell) == expected[frames[i]]) << "cell " << i << ", frame " << frames[i];
    // The time is written in the band: some pixels there are lit.
    std::vector<uint8_t> band(64 * 20 * 3);
    // Despite its name, this write copies pixels out of the sheet into the buffer: the 64 x 20
    // band that starts 48 rows below the cell's top.
    sheet.write((ssize_t)(i % 3) * 64, (ssize_t)(i / 3) * 68 + 48, 64, 20, "RGB", Magick::CharPixel, band.data());
    EXPECT_NE(band.end(), std::find_if(band.begin(), band.end(), [](uint8_t b) { return b > 128; })) << "caption " << i;
  }
}

TEST_F(WhirlpreviewRun, PicturesAreFittedKeepingTheirAspect) {
  // A 32 x 48 picture in a 64 x 48 window: unscaled, centred, black beside it.
  // A transparent picture shows black.
  const std::string tall = NoisePicture("tall.png", 32, 48, 7);
  // Red with an alpha of 0: if the transparency were ignored, the frame would come out red and not
  // black.
  Magick::Image clear(Magick::Geometry(64, 48), Magick::Color("rgba(255,0,0,0)"));
  clear.write((dir_ / "clear.png").string());
  ToolRun run = Preview(tall + " " + (dir_ / "clear.png").string() + " --size 64x48 --duration 0 -o " +
                    (dir_ / "f/").string());
  ASSERT_EQ(0, run.exitCode) << run.err;
  WhirlWindow w;
  MakeWhirlWindow(64, 48, &w);
  const Picture final = PictureOf(w, Magick::Image((dir_ / "f" / "0000.png").string()));
  EXPECT_TRUE(final == FilledPicture(w, 0));  // duration 0: the final copy alone
  EXPECT_FALSE(fs::exists(dir_ / "f" / "0001.png"));

  // The pictures change places, so the fitted one is now the final picture. The run also replaces
  // the f folder of the run before.
  run = Preview((dir_ / "clear.png").string() + " " + tall + " --size 64x48 --duration 0 -o " + (dir_ / "f/").string());
  ASSERT_EQ(0, run.exitCode) << run.err;
  const Picture fitted = PictureOf(w, Magick::Image((dir_ / "f" / "0000.png").string()));
  const Picture source = Fitted(tall, w);
  Magick::Image original(tall);
  std::vector<uint8_t> pixels(32 * 48 * 3);
  original.write(0, 0, 32, 48, "BGR", Magick::CharPixel, pixels.data());
  int wrong = 0;
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      // Rows are stored bottom-up and L bytes apart, so the top row, y = 0, is stored row 47.
      const uint8_t* at = &fitted[(size_t)(47 - y) * w.geometry.L + 3 * x];
      // The picture is centred: (64 - 32) / 2 = 16 black columns on either side, leaving columns
      // 16 to 47.
      const bool inside = x >= 16 && x < 48;
      for (int b = 0; b < 3; ++b) wrong += at[b] != (inside ? pixels[(y * 32 + x - 16) * 3 + b] : 0);
    }
  }
  EXPECT_EQ(0, wrong);
  // The tool's output and a direct FitPicture call must agree, which supports the use of Fitted
  // for expected frames in the other tests.
  EXPECT_TRUE(source == fitted);

  // Scaled down: a 128 x 48 picture fits as 64 x 24 between black bands.
  const std::string wide = NoisePicture("wide.png", 128, 48, 8);
  const Picture scaled = Fitted(wide, w);
  // 24 rows centred in 48 leave 12 above and 12 below, so rows 0, 11, 36 and 47 are the outer and
  // inner edges of the bands.
  for (int32_t y : {0, 11, 36, 47}) {
    int lit = 0;
    for (int32_t x = 0; x < 64; ++x) lit += scaled[(size_t)(47 - y) * w.geometry.L + 3 * x] != 0;
    EXPECT_EQ(0, lit) << "row " << y;
  }
  int lit = 0;
  // Row 24 lies inside the picture. Only the first byte of each pixel is tested, and noise may
  // hold zeros, so more than half the 64 columns is enough.
  for (int32_t x = 0; x < 64; ++x) lit += scaled[(size_t)(47 - 24) * w.geometry.L + 3 * x] != 0;
  EXPECT_GT(lit, 32);
}

TEST_F(WhirlpreviewRun, BadInputsLeaveNoOutput) {
  const std::string oldPath = NoisePicture("old.png", 64, 48, 9);
  const std::string newPath = NoisePicture("new.png", 64, 48, 10);
  const std::string huge = NoisePicture("huge.png", 900, 600, 11);
  const std::string high = NoisePicture("high.png", 100, 300, 12);
  std::ofstream((dir_ / "text.png").string()) << "not a picture\n";
  std::ofstream((dir_ / "empty.png").string());
  // 1.5 GB of nothing, which takes no room on disk.
  std::ofstream((dir_ / "sparse.png").string());
  ASSERT_EQ(0, truncate((dir_ / "sparse.png").c_str(), 1500000000));
  WriteGreyPng(dir_ / "vast.png", 9000, 9000);  // 81 million pixels in 100 KB
  fs::create_directory(dir_ / "busy");
  std::ofstream((dir_ / "busy" / "notes.txt").string()) << "keep me\n";
  const std::string out = (dir_ / "out.webp").string();
  const std::string pictures = oldPath + " " + newPath;
  const struct {
    std::string args;
    const char* message;
  } cases[] = {
      {(dir_ / "missing.png").string() + " " + newPath + " -o " + out, "cannot open"},
      {oldPath + " " + (dir_ / "missing.png").string() + " -o " + out, "cannot open"},
      {(dir_ / "text.png").string() + " " + newPath + " -o " + out, "is not a picture ImageMagick can read"},
      {oldPath + " " + (dir_ / "empty.png").string() + " -o " + out, "is empty"},
      {pictures + " --duration 1.5 -o " + out, "bad duration \"1.5\""},
      {pictures + " --duration -1 -o " + out, "bad duration"},
      {pictures + " --fps 0 -o " + out, "bad frame rate"},
      {pictures + " --fps fast -o " + out, "bad frame rate"},
      {pictures + " --size 900x600 -o " + out, "widths from 2 to 801"},
      {pictures + " --size 640x644 -o " + out, "(641 for this width)"},
      {pictures + " --size 1x1 -o " + out, "does not take a window of 1x1"},
      {huge + " " + newPath + " -o " + out, "give --size WxH"},
      {high + " " + newPath + " -o " + out, "(101 for this width)"},
      {pictures + " --family sse3 -o " + out, "unknown family"},
      {pictures + " -o " + (dir_ / "out.avi").string(), "must end in"},
      {pictures + " --sheet 33 -o " + (dir_ / "s.png").string(), "more frames than the 32"},
      {pictures + " --sheet 3 -o " + (dir_ / "s.nosuchformat").string(), "cannot write pictures of the type"},
      {pictures + " -o " + (dir_ / "busy/").string(), "holds files other than PNG frames"},
      {pictures + " -o " + (dir_ / "no" / "such" / "out.gif").string(), "cannot write"},
      {"/dev/zero " + newPath + " -o " + out, "/dev/zero is larger than 64 MiB"},
      {oldPath + " " + (dir_ / "sparse.png").string() + " -o " + out, "sparse.png is larger than 64 MiB"},
      {(dir_ / "vast.png").string() + " " + newPath + " --size 64x48 -o " + out, "million pixels is too large"},
      {pictures + " --duration 60000 --fps 240 --sheet 6000 -o " + (dir_ / "s.png").string(),
       "passes 24 million pixels, the most a sheet has: ask for 5476 frames or fewer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun run = Preview(c.args);
    EXPECT_EQ(2, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
    EXPECT_EQ(0u, run.err.find("whirlpreview: ")) << run.err;
    EXPECT_EQ("", run.out);
    EXPECT_EQ(std::vector<std::string>(), Leftovers({"old.png", "new.png", "huge.png", "high.png", "text.png",
                                                     "empty.png", "sparse.png", "vast.png", "busy"}));
  }
  EXPECT_EQ("keep me\n", ReadText(dir_ / "busy" / "notes.txt"));
  EXPECT_EQ(2, Preview("").exitCode);
  const ToolRun help = Preview("--help");
  EXPECT_EQ(0, help.exitCode);
  EXPECT_NE(std::string::npos, help.out.find("exit codes"));
}

TEST_F(WhirlpreviewRun, AFullDiskLeavesNoHalfFile) {
  // A 256 KiB file system: the pictures fit, the preview does not.
  fs::create_directory(dir_ / "small");
  // Mounting takes privileges an ordinary user lacks, so the test is skipped where it is refused.
  if (mount("tmpfs", (dir_ / "small").c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (not root?)";
  }
  mounted_.reset(new std::string((dir_ / "small").string()));
  // The input pictures lie outside the small file system, so its space is taken by the output
  // alone. A frame is 128 x 96 x 3 = 36864 bytes of noise that hardly compresses, and about seven
  // of them fill 256 KiB.
  const std::string oldPath = NoisePicture("old.png", 128, 96, 13);
  const std::string newPath = NoisePicture("new.png", 128, 96, 14);
  for (const char* name : {"out.webp", "out.gif", "frames/"}) {
    SCOPED_TRACE(name);
    const ToolRun run = Preview(oldPath + " " + newPath + " -o " + (dir_ / "small" / name).string());
    EXPECT_EQ(2, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("No space left on device")) << run.err;
    // Checked after each kind of output, which also means the next one starts with the whole space
    // free.
    EXPECT_TRUE(fs::is_empty(dir_ / "small"));
  }
}

TEST_F(WhirlpreviewRun, EarlierFramesAreReplacedWhole) {
  const std::string oldPath = NoisePicture("old.png", 64, 48, 15);
  const std::string newPath = NoisePicture("new.png", 64, 48, 16);
  const std::string frames = (dir_ / "frames/").string();
  ASSERT_EQ(0, Preview(oldPath + " " + newPath + " -o " + frames).exitCode);
  // 32 frames, so the last one is 0031.png.
  ASSERT_TRUE(fs::exists(dir_ / "frames" / "0031.png"));
  ASSERT_EQ(0, Preview(oldPath + " " + newPath + " --duration 100 -o " + frames).exitCode);
  // 100 ms at 30 fps gives the times 0, 33, 66 and 100; with the final picture that is five files,
  // 0000 to 0004. A 0005.png could only come from the first run.
  EXPECT_TRUE(fs::exists(dir_ / "frames" / "0004.png"));
  EXPECT_FALSE(fs::exists(dir_ / "frames" / "0005.png"));
  // Neither the temporary folder nor the earlier preview that was moved aside may remain.
  EXPECT_EQ(std::vector<std::string>(), Leftovers({"old.png", "new.png", "frames"}));
}

TEST_F(WhirlpreviewRun, AllFamiliesAreChecked) {
  const std::string oldPath = NoisePicture("old.png", 64, 48, 17);
  const std::string newPath = NoisePicture("new.png", 64, 48, 18);
  const ToolRun run = Preview(oldPath + " " + newPath + " --family all");
  ASSERT_EQ(0, run.exitCode) << run.out << run.err;
  // 31 and not 32: the comparison covers the rendered frames, not the final picture, which is a
  // plain copy.
  EXPECT_NE(std::string::npos, run.out.find("x87 and the reference of the x87 arithmetic: byte-equal in all 31"))
      << run.out;
  EXPECT_NE(std::string::npos, run.out.find("mmx and the reference of the integer arithmetic: byte-equal in all 31"))
      << run.out;
  // The tool can report on SSE2 only where the processor runs it, so these lines are expected only
  // there.
  if (WhirlFamilyRuns(kSse2Family)) {
    EXPECT_NE(std::string::npos,
              run.out.find("sse2 and the reference of the integer arithmetic: byte-equal in all 31"))
        << run.out;
    EXPECT_NE(std::string::npos, run.out.find("mmx and sse2: byte-equal in all 31")) << run.out;
  }
  // The x87 and integer arithmetic may give different pixels, so this pair is checked for its "by
  // design" remark and not for equality; "DIFFER" must not appear at all.
  EXPECT_NE(std::string::npos, run.out.find("x87 and mmx: ")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("by design")) << run.out;
  EXPECT_EQ(std::string::npos, run.out.find("DIFFER")) << run.out;
}

TEST_F(WhirlpreviewRun, LongRendersShowTheirProgress) {
  // About 50 ms a frame to encode: some three seconds.
  const std::string oldPath = NoisePicture("old.png", 800, 600, 19);
  const std::string newPath = NoisePicture("new.png", 800, 600, 20);
  const ToolRun slow = Preview(oldPath + " " + newPath + " --duration 2000 --fps 30 -o " + (dir_ / "f/").string());
  ASSERT_EQ(0, slow.exitCode) << slow.err;
  // 2000 ms at 30 fps gives 61 frame times, and the final picture makes 62.
  EXPECT_NE(std::string::npos, slow.err.find(" of 62 frames, ")) << slow.err;
  EXPECT_NE(std::string::npos, slow.err.find(" frames/s")) << slow.err;
  const ToolRun quick = Preview(oldPath + " " + newPath + " --duration 0 -o " + (dir_ / "g/").string());
  ASSERT_EQ(0, quick.exitCode) << quick.err;
  // A single frame is done too soon for a progress line, so standard error must stay empty.
  EXPECT_EQ("", quick.err);
}

TEST_F(WhirlpreviewRun, AStoppedRenderLeavesNothing) {
  const std::string oldPath = NoisePicture("old.png", 400, 300, 21);
  const std::string newPath = NoisePicture("new.png", 400, 300, 22);
  for (const char* out : {"frames/", "a.webp"}) {
    SCOPED_TRACE(out);
    const std::string target = (dir_ / out).string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      freopen("/dev/null", "w", stderr);
      execl(WHIRLPREVIEW_EXE, WHIRLPREVIEW_EXE, oldPath.c_str(), newPath.c_str(), "--duration", "10000", "--fps",
            "40", "-o", target.c_str(), (char*)NULL);
      _exit(127);
    }
    usleep(700 * 1000);  // well into the rendering of 402 frames
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // Stopped while rendering (exit code 2); nothing beside the pictures, and
    // nothing in the temporary folder.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(std::vector<std::string>(), Leftovers({"old.png", "new.png"}));
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
  }
}

// The family report and the usage lost on a full disk (/dev/full fails
// every write) are a failed run.
TEST_F(WhirlpreviewRun, AReportThatCannotBeWrittenIsAFailure) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "this machine has no /dev/full";
  const std::string oldPath = NoisePicture("old.png", 16, 12, 23);
  const std::string newPath = NoisePicture("new.png", 16, 12, 24);
  for (const std::string& args : {oldPath + " " + newPath + " --family all", std::string("--help")}) {
    const int status = system((std::string(WHIRLPREVIEW_EXE) + " " + args + " >/dev/full 2>/dev/null").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args << ": status " << status;
  }
}

}  // namespace
