/*
 * Sends the frames of one preview to the output kind the options chose, with a switch on that kind
 * in each step. Open has to succeed first, since it creates the encoder, sheet image or temporary
 * folder that AddFrame then fills frame by frame, and Finish completes the result. For a folder,
 * temporary_ and written_ record what is on disk, so that Abandon can remove it until FinishFolder
 * has put it in place.
 */
#include "preview_output.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "flat_folder.h"
#include "frame_schedule.h"
#include "picture_files.h"
#include "stop_request.h"

// Only the times are copied; the options and the window are kept as references and must outlive
// this object.
PreviewOutput::PreviewOutput(const PreviewOptions& options, const WhirlWindow& window,
                             const std::vector<uint32_t>& times)
    : options_(options), window_(window), times_(times) {}

PreviewOutput::~PreviewOutput() { Abandon(); }

// The floor of 20 pixels keeps captions readable under small frames: a height of 48 gives 20, a
// height of 300 gives 25.
int32_t PreviewOutput::CaptionHeight() const { return std::max(20, window_.height / 12); }

std::string FrameFileName(size_t k, size_t count) {
  int digits = 4;
  // The width depends on the count, so all names of one folder are equally long and sort in frame
  // order: 10000 frames end at 9999.png, while 10001 frames need five digits and start at
  // 00000.png.
  for (size_t n = 10000; n < count; n *= 10) ++digits;
  char name[32];
  snprintf(name, sizeof name, "%0*zu.png", digits, k);
  return name;
}

static int IsFolder(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// A folder that holds nothing but numbered PNG frames: an earlier preview,
// which a new one may replace.
static int HoldsOnlyFrames(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == NULL) return 0;
  int onlyFrames = 1;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Names too short for four digits and ".png" get 0 here and so fail the test below. An empty
    // folder passes as a whole.
    const size_t digits = name.size() >= 8 ? name.size() - 4 : 0;
    const bool frame = digits >= 4 && name.compare(digits, 4, ".png") == 0 &&
                       std::all_of(name.begin(), name.begin() + digits, [](char c) { return c >= '0' && c <= '9'; });
    if (!frame) onlyFrames = 0;
  }
  closedir(dir);
  return onlyFrames;
}

// The largest sheet, of `wanted` frames or fewer, that holds no more than
// kLargestSheet pixels of `cell`; 0 when `wanted` fits.
static size_t LargestSheetBelow(size_t wanted, uint64_t cell) {
  // Counts down until the grid fits. Frames of 64x48 with a 20 pixel caption make cells of 4352
  // pixels, so a request for 6000 comes down to 5476, or 23831552 pixels. The result is 1 when not
  // even two frames fit.
  for (size_t n = wanted; n >= 2; --n) {
    const SheetGrid grid = SheetGridFor(n);
    if ((uint64_t)grid.columns * grid.rows * cell <= kLargestSheet) return n == wanted ? 0 : n;
  }
  return 1;
}

int PreviewOutput::Open(std::string* error) {
  const std::string& out = options_.output;
  switch (options_.outputKind) {
    case kNoOutput:
      return 1;
    case kWebpOutput:
    case kGifOutput:
      break;
    case kSheetOutput: {
      // The final picture counts too: a transition of 1000 ms at 30 frames a second has 32 frames,
      // so 33 are refused.
      if ((size_t)options_.sheet > FrameCount()) {
        *error = "--sheet " + std::to_string(options_.sheet) + " asks for more frames than the " +
                 std::to_string(FrameCount()) + " of this transition";
        return 0;
      }
      const int32_t w = window_.width, h = window_.height + CaptionHeight();
      const size_t fits = LargestSheetBelow((size_t)options_.sheet, (uint64_t)w * h);
      if (fits != 0) {
        *error = "a sheet of " + std::to_string(options_.sheet) + " frames of " + std::to_string(window_.width) + "x" +
                 std::to_string(window_.height) + " passes " + std::to_string(kLargestSheet / 1000000) +
                 " million pixels, the most a sheet has: ask for " + std::to_string(fits) +
                 " frames or fewer, or a smaller --size";
        return 0;
      }
      const std::string magick = out.substr(out.find_last_of('.') + 1);
      try {
        // ImageMagick throws for a type it does not know; throwing for a type it can only read
        // lets one handler report both.
        if (!Magick::CoderInfo(magick).isWritable()) throw Magick::ErrorMissingDelegate("not writable");
      } catch (const Magick::Exception&) {
        *error = "ImageMagick cannot write pictures of the type ." + magick + ": " + out;
        return 0;
      }
      sheetFrames_ = SheetFrames(FrameCount(), (size_t)options_.sheet);
      break;
    }
    case kFolderOutput: {
      // Drops all trailing slashes. For "/" alone nothing is left, hence the next line.
      folder_ = out.substr(0, out.find_last_not_of('/') + 1);
      if (folder_.empty()) folder_ = "/";
      struct stat s;
      if (stat(folder_.c_str(), &s) == 0 && (!S_ISDIR(s.st_mode) || !HoldsOnlyFrames(folder_))) {
        *error = folder_ + (S_ISDIR(s.st_mode) ? " holds files other than PNG frames; it is not replaced"
                                               : " exists and is not a folder");
        return 0;
      }
      const std::string temporary = TemporaryNameFor(folder_);
      // mkdir fails on a name that exists, so the folder is new and this run's own. temporary_ is
      // set only after that, which keeps Abandon from removing a folder that was not made here.
      if (mkdir(temporary.c_str(), 0777) != 0) {
        *error = "cannot make a folder beside " + folder_ + ": " + strerror(errno);
        return 0;
      }
      temporary_ = temporary;
      return 1;
    }
  }
  if (IsFolder(out)) {
    *error = out + " is a folder";
    return 0;
  }
  if (options_.outputKind == kWebpOutput) {
    webp_.reset(new WebpAnimation(window_));
    return webp_->Open(out, error);
  }
  if (options_.outputKind == kGifOutput) {
    // At 30 frames a second a frame lasts 3.33 hundredths, so whole delays must vary to add up to
    // the right time. They are worked out once for all frames, and AddFrame picks entry k.
    delays_ = FrameDelays(FrameCount(), options_.fps, 100);  // GIF counts hundredths
    gif_.reset(new GifAnimation(window_));
    return gif_->Open(out, error);
  }
  // Find out now, not after the rendering, whether OUT's folder takes files.
  const std::string probe = TemporaryNameFor(out);
  // O_EXCL refuses an existing file, so the unlink below can only remove the empty file made here.
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    *error = "cannot write " + out + ": " + strerror(errno);
    return 0;
  }
  close(fd);
  unlink(probe.c_str());
  // The sheet starts out black, and cells without a frame stay so: 7 frames in a grid of 3 by 3
  // leave two.
  const SheetGrid grid = SheetGridFor(sheetFrames_.size());
  try {
    sheet_.reset(new Magick::Image(
        Magick::Geometry((size_t)(grid.columns * window_.width), (size_t)(grid.rows * (window_.height + CaptionHeight()))),
        Magick::Color(0, 0, 0)));
  } catch (const Magick::Exception& e) {
    *error = std::string("cannot make the sheet: ") + e.what();
    return 0;
  }
  return 1;
}

int PreviewOutput::AddFrame(size_t k, const Picture& frame, std::string* error) {
  try {
    switch (options_.outputKind) {
      case kNoOutput:
        return 1;
      case kWebpOutput:
        // WebP gets each frame's start in milliseconds, not its length; Finish supplies the end of
        // the last one.
        return webp_->AddFrame(frame, (uint32_t)FrameStart(k, options_.fps, 1000), error);
      case kGifOutput:
        return gif_->AddFrame(frame, delays_[k], error);
      case kSheetOutput: {
        // The place of k in sheetFrames_ is its cell number. Frames not chosen for the sheet are
        // dropped and count as success.
        const size_t i = (size_t)(std::find(sheetFrames_.begin(), sheetFrames_.end(), k) - sheetFrames_.begin());
        if (i == sheetFrames_.size()) return 1;
        const SheetGrid grid = SheetGridFor(sheetFrames_.size());
        const int32_t w = window_.width, h = window_.height, caption = CaptionHeight();
        // Cells fill row by row. With 3 columns of 64x48 frames and 20 pixel captions, cell 4 lies
        // at x 64, y 68.
        const int32_t x = (int32_t)(i % grid.columns) * w, y = (int32_t)(i / grid.columns) * (h + caption);
        sheet_->composite(FrameImage(window_, frame), x, y, Magick::CopyCompositeOp);
        sheet_->fillColor(Magick::Color(65535, 65535, 65535));
        sheet_->fontPointsize(caption * 0.6);
        sheet_->annotate(SheetCaption(k, times_, options_.duration), Magick::Geometry((size_t)w, (size_t)caption, x, y + h),
                         Magick::CenterGravity);
        return 1;
      }
      case kFolderOutput: {
        const std::string path = temporary_ + "/" + FrameFileName(k, FrameCount());
        // Recorded before the write, so that Abandon also removes a file that was only partly
        // written.
        written_.push_back(path);
        return WriteFileBytes(path, EncodeImage(FrameImage(window_, frame), "PNG"), options_.output, error);
      }
    }
  } catch (const Magick::Exception& e) {
    *error = std::string("cannot encode a frame: ") + e.what();
    return 0;
  }
  return 1;
}

int PreviewOutput::Finish(std::string* error) {
  try {
    switch (options_.outputKind) {
      case kNoOutput:
        return 1;
      case kWebpOutput:
        // The start of the frame after the last is the moment the last one ends.
        return webp_->Finish((uint32_t)FrameStart(FrameCount(), options_.fps, 1000), error);
      case kGifOutput:
        return gif_->Finish(error);
      case kSheetOutput:
        return FinishSheet(error);
      case kFolderOutput:
        return FinishFolder(error);
    }
  } catch (const Magick::Exception& e) {
    *error = "cannot write " + options_.output + ": " + e.what();
    return 0;
  }
  return 1;
}

int PreviewOutput::FinishSheet(std::string* error) {
  const std::string& out = options_.output;
  std::string magick = out.substr(out.find_last_of('.') + 1);
  // Upper case makes the comparison below work for any spelling of the extension.
  for (char& c : magick) c = (char)toupper((unsigned char)c);
  if (magick == "WEBP") sheet_->defineValue("webp", "lossless", "true");
  const std::string bytes = EncodeImage(*sheet_, magick);
  // The encoded bytes are all that is needed now, so the picture's memory is given back before the
  // write.
  sheet_.reset();
  return WriteFileWhole(out, bytes, error);
}

int PreviewOutput::FinishFolder(std::string* error) {
  // Put the finished folder in place; an earlier preview there (only frames)
  // is moved aside first and removed once the new one stands.
  StopSignalsHeld held;
  // Checked after the signals are held: an earlier stop shows here, and a later one waits until
  // the renames are over.
  if (StopRequested()) {
    *error = kStoppedMessage;
    return 0;
  }
  std::string aside;
  if (IsFolder(folder_)) {
    // rename cannot replace a folder that has files in it, so the earlier preview has to leave the
    // name first.
    aside = TemporaryNameFor(folder_) + "-old";
    if (rename(folder_.c_str(), aside.c_str()) != 0) {
      *error = "cannot replace " + folder_ + ": " + strerror(errno);
      return 0;
    }
  }
  if (rename(temporary_.c_str(), folder_.c_str()) != 0) {
    *error = "cannot write " + folder_ + ": " + strerror(errno);
    // Puts the earlier preview back. The message is built before this, as another rename may
    // change errno.
    if (!aside.empty()) rename(aside.c_str(), folder_.c_str());
    return 0;
  }
  // The recorded paths no longer exist under the temporary name; clearing them leaves Abandon
  // nothing to remove.
  temporary_.clear();
  written_.clear();
  if (!aside.empty()) RemoveFlatFolder(aside);
  return 1;
}

void PreviewOutput::Abandon() {
  webp_.reset();
  gif_.reset();
  sheet_.reset();
  if (temporary_.empty()) return;
  // Removes just the files recorded here, then the folder, which rmdir takes only when empty. A
  // second call finds temporary_ empty and returns.
  for (const std::string& path : written_) unlink(path.c_str());
  rmdir(temporary_.c_str());
  temporary_.clear();
  written_.clear();
}
