// whirlpreview: the whirl transition between two pictures, frame for frame
// as the plug-in draws it, without the game.
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <Magick++.h>

#include "frame_schedule.h"
#include "picture_files.h"
#include "preview_options.h"
#include "preview_output.h"
#include "whirl_geometry.h"
#include "whirl_render.h"

namespace {

const int kFamiliesDiffer = 1;
const int kFailed = 2;

volatile sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

int Fail(const std::string& message) {
  fprintf(stderr, "whirlpreview: %s\n", message.c_str());
  return kFailed;
}

// The plug-in's own limits, in the words of a user who picks a size.
std::string SizeLimits(int32_t width) {
  const int32_t widest = 2 * kSquareTableSize + 1;
  std::string text = "it takes widths from 2 to " + std::to_string(widest) +
                     " and heights from 2 up to the width rounded down to even, plus 1";
  if (width >= 2 && width <= widest) text += " (" + std::to_string(2 * (width / 2) + 1) + " for this width)";
  return text;
}

// Frames done and their rate, once a render has taken more than a second.
class Progress {
 public:
  Progress() : start_(Clock::now()), last_(start_), shown_(false), terminal_(isatty(2)) {}
  void Update(size_t done, size_t total) {
    const Clock::time_point now = Clock::now();
    if (now - last_ < std::chrono::seconds(1) && done < total) return;
    if (!shown_ && done == total) return;  // done within the first second
    last_ = now;
    shown_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    fprintf(stderr, "%swhirlpreview: %zu of %zu frames, %.1f frames/s%s", terminal_ ? "\r" : "", done, total,
            seconds > 0 ? done / seconds : 0.0, terminal_ ? "" : "\n");
    if (terminal_ && done == total) fputc('\n', stderr);
  }
  bool Shown() const { return shown_; }

 private:
  typedef std::chrono::steady_clock Clock;
  Clock::time_point start_, last_;
  bool shown_, terminal_;
};

// One checked comparison of --family all: frames that must be byte-equal.
struct Comparison {
  std::string first, second;  // what is compared
  Picture* a;
  Picture* b;
  bool byDesign;  // different arithmetic: differences are only counted
  size_t differentFrames;
  size_t firstFrame;
  PixelDifference difference;
};

struct FamilyRun {
  KernelFamily family;
  Picture frame;
};

int Preview(const PreviewOptions& o) {
  // Which families draw, and which one's frames are written.
  KernelFamily written = PluginFamilyHere();
  if (o.family != kPluginsChoice && o.family != kChooseAll) {
    written = o.family == kChooseX87 ? kX87Kernels : o.family == kChooseMmx ? kMmxKernels : kSse2Kernels;
    if (!KernelFamilyBuilt(written)) {
      return Fail(std::string("this whirlpreview has no ") + KernelFamilyName(written) + " family built");
    }
    if (!KernelFamilyRunsHere(written)) {
      return Fail(std::string("this processor cannot run the ") + KernelFamilyName(written) + " family");
    }
  }
  std::vector<KernelFamily> families = {written};
  std::vector<std::string> notChecked;
  if (o.family == kChooseAll) {
    families.clear();
    for (int f = 0; f < kKernelFamilyCount; ++f) {
      const KernelFamily family = (KernelFamily)f;
      if (!KernelFamilyBuilt(family)) {
        notChecked.push_back(std::string(KernelFamilyName(family)) + ": not built in this whirlpreview");
      } else if (!KernelFamilyRunsHere(family)) {
        notChecked.push_back(std::string(KernelFamilyName(family)) + ": this processor cannot run it");
      } else {
        families.push_back(family);
      }
    }
  }

  std::string error;
  Magick::Image oldImage, newImage;
  if (!ReadPicture(o.oldPath, &oldImage, &error)) return Fail(error);
  const int32_t width = o.width ? o.width : (int32_t)oldImage.columns();
  const int32_t height = o.height ? o.height : (int32_t)oldImage.rows();
  if (!IsSupportedWindow(width, height)) {
    std::string message = "the plug-in does not take a window of " + std::to_string(width) + "x" +
                          std::to_string(height) + ": " + SizeLimits(width);
    if (!o.width) message += "; give --size WxH to fit the pictures into a window it takes";
    return Fail(message);
  }
  if (!ReadPicture(o.newPath, &newImage, &error)) return Fail(error);
  WhirlWindow window;
  MakeWhirlWindow(width, height, &window);
  Picture oldPicture, newPicture;
  try {
    oldPicture = FitPicture(oldImage, window);
    newPicture = FitPicture(newImage, window);
  } catch (const Magick::Exception& e) {
    return Fail(std::string("cannot fit the pictures into the window: ") + e.what());
  }

  const std::vector<uint32_t> times = TransitionFrameTimes(o.duration, o.fps);
  PreviewOutput output(o, window, times);
  if (!output.Open(&error)) return Fail(error);
  signal(SIGINT, RequestStop);
  signal(SIGTERM, RequestStop);
  signal(SIGHUP, RequestStop);

  // Every frame buffer starts zeroed, as the plug-in's new DIB section does.
  const int counterClockwise = o.optionsText.compare(0, 1, "l") == 0;
  std::vector<FamilyRun> runs;
  for (KernelFamily family : families) runs.push_back({family, FilledPicture(window, 0)});
  size_t writtenRun = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    if (runs[r].family == written) writtenRun = r;
  }
  Picture references[2];  // by WhirlFamily, only with --family all
  std::vector<Comparison> comparisons;
  if (o.family == kChooseAll) {
    for (FamilyRun& run : runs) {
      Picture& reference = references[ArithmeticOf(run.family)];
      if (reference.empty()) reference = FilledPicture(window, 0);
      comparisons.push_back({KernelFamilyName(run.family),
                             run.family == kX87Kernels ? "the reference of the x87 arithmetic"
                                                       : "the reference of the integer arithmetic",
                             &run.frame, &reference, false, 0, 0, PixelDifference()});
    }
    for (size_t a = 0; a < runs.size(); ++a) {
      for (size_t b = a + 1; b < runs.size(); ++b) {
        comparisons.push_back({KernelFamilyName(runs[a].family), KernelFamilyName(runs[b].family), &runs[a].frame,
                               &runs[b].frame, ArithmeticOf(runs[a].family) != ArithmeticOf(runs[b].family), 0, 0,
                               PixelDifference()});
      }
    }
  }

  Progress progress;
  const size_t total = output.FrameCount();
  for (size_t k = 0; k < times.size(); ++k) {
    if (stopRequested) return Fail("stopped; no output written");
    for (FamilyRun& run : runs) {
      RenderWhirlFrame(run.family, window, times[k], o.duration, counterClockwise, oldPicture, newPicture, &run.frame);
    }
    for (int arithmetic = 0; arithmetic < 2; ++arithmetic) {
      if (references[arithmetic].empty()) continue;
      RenderReferenceFrame(arithmetic == kFpuFamily ? kX87Kernels : kMmxKernels, window, times[k], o.duration,
                           counterClockwise, oldPicture, newPicture, &references[arithmetic]);
    }
    for (Comparison& c : comparisons) {
      if (*c.a == *c.b) continue;
      if (c.differentFrames++ == 0) {
        c.firstFrame = k;
        c.difference = FirstDifference(window, *c.a, *c.b);
      }
    }
    if (!output.AddFrame(k, runs[writtenRun].frame, &error)) return Fail(error);
    progress.Update(k + 1, total);
  }
  // The plug-in's last step copies the new picture whole.
  if (!output.AddFrame(times.size(), newPicture, &error)) return Fail(error);
  progress.Update(total, total);
  if (stopRequested) return Fail("stopped; no output written");
  // Encoding happens in memory and the file is written in one go: a stop now
  // may simply end the process.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  if (progress.Shown() && o.outputKind != kNoOutput) fprintf(stderr, "whirlpreview: writing %s\n", o.output.c_str());
  if (!output.Finish(&error)) return Fail(error);

  if (o.family != kChooseAll) return 0;
  int differ = 0;
  printf("%zu frames of %dx%d, %s family written\n", total, width, height, KernelFamilyName(written));
  for (const Comparison& c : comparisons) {
    if (c.differentFrames == 0) {
      printf("%s and %s: byte-equal in all %zu transition frames\n", c.first.c_str(), c.second.c_str(), times.size());
    } else if (c.byDesign) {
      printf("%s and %s: %zu of %zu transition frames differ, as their arithmetic does by design\n", c.first.c_str(),
             c.second.c_str(), c.differentFrames, times.size());
    } else {
      differ = 1;
      const PixelDifference& d = c.difference;
      printf("%s and %s DIFFER in %zu of %zu frames; first in frame %zu (%u ms) at pixel x %d, y %d from the top "
             "left: blue, green, red %d, %d, %d against %d, %d, %d\n",
             c.first.c_str(), c.second.c_str(), c.differentFrames, times.size(), c.firstFrame, times[c.firstFrame],
             d.x, d.y, d.first[0], d.first[1], d.first[2], d.second[0], d.second[1], d.second[2]);
    }
  }
  for (const std::string& line : notChecked) printf("not checked: %s\n", line.c_str());
  return differ ? kFamiliesDiffer : 0;
}

}  // namespace

int main(int argc, char** argv) {
  PreviewOptions options;
  std::string error;
  if (!ParsePreviewOptions(argc, argv, &options, &error)) {
    fprintf(stderr, "whirlpreview: %s\n(whirlpreview --help tells how to use it)\n", error.c_str());
    return kFailed;
  }
  if (options.help) {
    fputs(kPreviewUsage, stdout);
    return 0;
  }
  Magick::InitializeMagick(argv[0]);
  const int result = Preview(options);
  fflush(stdout);
  return result;
}
