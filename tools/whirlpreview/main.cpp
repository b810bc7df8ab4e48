// whirlpreview: the whirl transition between two pictures, frame for frame
// as the plug-in draws it, without the game.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <Magick++.h>

#include "family_check.h"
#include "frame_schedule.h"
#include "magick_scratch.h"
#include "picture_files.h"
#include "preview_options.h"
#include "preview_output.h"
#include "stop_request.h"
#include "whirl_geometry.h"
#include "whirl_kernels.h"
#include "whirl_render.h"

namespace {

// Exit codes, which the usage text lists as well: change both together.
const int kFamiliesDiffer = 1;
const int kFailed = 2;

// Returns the exit code, so that a caller can report and leave in one statement.
int Fail(const std::string& message) {
  fprintf(stderr, "whirlpreview: %s\n", message.c_str());
  return kFailed;
}

// A report lost on a full disk or a closed pipe is no success.
bool StdoutWritten() { return fflush(stdout) == 0 && !ferror(stdout); }

// The plug-in's own limits, in the words of a user who picks a size.
std::string SizeLimits(int32_t width) {
  const int32_t widest = 2 * kSquareTableSize + 1;
  std::string text = "it takes widths from 2 to " + std::to_string(widest) +
                     " and heights from 2 up to the width rounded down to even, plus 1";
  // A width of 640 allows heights up to 2 * 320 + 1 = 641, and so does a width of 641, as the
  // halving drops the odd pixel.
  if (width >= 2 && width <= widest) text += " (" + std::to_string(2 * (width / 2) + 1) + " for this width)";
  return text;
}

// Frames done and their rate, once a render has taken more than a second.
class Progress {
 public:
  Progress() : start_(Clock::now()), last_(start_), shown_(false), terminal_(isatty(2)) {}
  // Prints about once a second at most, save for the last update, which prints if an earlier one
  // did. On a terminal the carriage return overwrites the same line and the last update ends it;
  // elsewhere each report is a line of its own.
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

int Preview(const PreviewOptions& o) {
  // Which families draw, and which one's frames are written.
  WhirlFamily written = FastestWhirlFamily();
  if (o.family != kPluginsChoice && o.family != kChooseAll) {
    // A choice added to the options would end up as SSE2 here unless it gets a case of its own.
    written = o.family == kChooseX87 ? kFpuFamily : o.family == kChooseMmx ? kMmxFamily : kSse2Family;
    if (!WhirlFamilyRuns(written)) {
      return Fail(std::string("this processor cannot run the ") + PreviewFamilyName(written) + " family");
    }
  }
  std::vector<WhirlFamily> families = {written};
  std::vector<std::string> notChecked;
  if (o.family == kChooseAll) {
    // With all families checked, the frames written stay those of the fastest one. A family this
    // processor lacks is listed after the report and is no error.
    families.clear();
    for (int f = 0; f < kWhirlFamilyCount; ++f) {
      const WhirlFamily family = (WhirlFamily)f;
      if (!WhirlFamilyRuns(family)) {
        notChecked.push_back(std::string(PreviewFamilyName(family)) + ": this processor cannot run it");
      } else {
        families.push_back(family);
      }
    }
  }

  std::string error;
  Magick::Image oldImage, newImage;
  if (!ReadPicture(o.oldPath, &oldImage, &error)) return Fail(error);
  if (StopRequested()) return Fail(kStoppedMessage);
  // Zero means that --size was not given, as ParseSize takes nothing below 1; the old picture then
  // sets the window.
  const int32_t width = o.width ? o.width : (int32_t)oldImage.columns();
  const int32_t height = o.height ? o.height : (int32_t)oldImage.rows();
  // Checked before the new picture is read, so that a size that does not fit is reported without
  // that work.
  if (!IsSupportedWindow(width, height)) {
    std::string message = "the plug-in does not take a window of " + std::to_string(width) + "x" +
                          std::to_string(height) + ": " + SizeLimits(width);
    if (!o.width) message += "; give --size WxH to fit the pictures into a window it takes";
    return Fail(message);
  }
  if (!ReadPicture(o.newPath, &newImage, &error)) return Fail(error);
  if (StopRequested()) return Fail(kStoppedMessage);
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

  // Comparing at position 0 works for an empty text too, which leaves the flag 0. "l" and "left"
  // set it, "L" does not.
  const int counterClockwise = o.optionsText.compare(0, 1, "l") == 0;
  FamilyCheck check(families, o.family == kChooseAll, window, oldPicture, newPicture, o.duration, counterClockwise);

  Progress progress;
  const size_t total = output.FrameCount();
  // One round draws the frame of one time, compares it between the families and hands the written
  // family's frame to the output. A stop is looked for once a round, so it takes effect after the
  // frame in hand.
  for (size_t k = 0; k < times.size(); ++k) {
    if (StopRequested()) return Fail(kStoppedMessage);
    check.Draw(times[k]);
    check.Compare();
    if (!output.AddFrame(k, check.Frame(written), &error)) return Fail(error);
    progress.Update(k + 1, total);
  }
  // The plug-in's last step copies the new picture whole.
  if (!output.AddFrame(times.size(), newPicture, &error)) return Fail(error);
  progress.Update(total, total);
  // A stop that came during the last frame still ends the run before the output is finished.
  if (StopRequested()) return Fail(kStoppedMessage);
  if (!output.Finish(&error)) return Fail(error);

  if (o.family != kChooseAll) return 0;
  if (o.outputKind == kNoOutput) {
    printf("%zu frames of %dx%d\n", total, width, height);
  } else {
    printf("%zu frames of %dx%d, the %s family's written\n", total, width, height, PreviewFamilyName(written));
  }
  std::string report;
  const int differ = check.Report(&report);
  fputs(report.c_str(), stdout);
  for (const std::string& line : notChecked) printf("not checked: %s\n", line.c_str());
  // Differing frames give 1 and not 2, so that a script can tell them from a run that failed.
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
    return StdoutWritten() ? 0 : Fail("cannot write to standard output");
  }
  // A stop from here on removes what was begun.
  CatchStopSignals();
  // Declared outside the try, so that the folder is still there while Preview's images are
  // destroyed; it goes when main returns.
  MagickScratch scratch;
  if (!scratch.Make(&error)) return Fail(error);
  int result;
  try {
    Magick::InitializeMagick(argv[0]);
    CatchStopSignals();  // again, should ImageMagick have set its own
    MagickScratch::LimitResources();
    result = Preview(options);
  } catch (const std::exception& e) {
    // ImageMagick and the standard library (out of memory) throw.
    result = Fail(std::string("cannot go on: ") + e.what());
  }
  // Output is buffered, so a write error may show at this flush and not before. It then replaces
  // the result, even the 1 for differing families, with 2.
  return StdoutWritten() ? result : Fail("cannot write the report to standard output");
}
