/*
 * Takes the frames of a transition one at a time and turns them into an animation, a sheet or a
 * folder of PNG files, as the output kind asks. A caller runs Open, then AddFrame with k rising
 * from 0, then Finish; each returns 0 with a message in `error` on failure. Animations and sheets
 * gather their images in memory and are encoded in Finish, while folder frames go straight to disk
 * in a temporary folder that Finish renames. Abandon, which the destructor also runs, drops the
 * images and deletes that temporary folder if it has not been renamed.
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

#include "frame_schedule.h"
#include "picture_files.h"

// ImageMagick keeps every frame of an animation in memory, at 8 bytes a
// pixel: this bounds it to about 1.2 GB at 640 x 480.
static const size_t kMostAnimationFrames = 500;

// Options and window are held by reference, so both must outlive this object; the times are
// copied.
PreviewOutput::PreviewOutput(const PreviewOptions& options, const WhirlWindow& window,
                             const std::vector<uint32_t>& times)
    : options_(options), window_(window), times_(times) {}

PreviewOutput::~PreviewOutput() { Abandon(); }

// Multiplies in 64 bits and divides last, so rounding does not add up from frame to frame: at 30
// fps frame 31 is 31000 / 30 = 1033 ms. The frame rate must not be 0.
uint32_t PreviewOutput::FrameTime(size_t k) const {
  return (uint32_t)((uint64_t)k * 1000 / (uint64_t)options_.fps);
}

// Widens the number so that the names in one folder have equal length and sort in frame order:
// 10000 frames end at 9999.png and keep four digits, 10001 frames need five.
std::string FrameFileName(size_t k, size_t count) {
  int digits = 4;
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
  // A folder that cannot be read counts as holding something else, so it is not replaced; an empty
  // one passes.
  if (dir == NULL) return 0;
  int onlyFrames = 1;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The shortest frame name, 0000.png, has 8 characters; a shorter name gets 0 digits and fails
    // the next test.
    const size_t digits = name.size() >= 8 ? name.size() - 4 : 0;
    const bool frame = digits >= 4 && name.compare(digits, 4, ".png") == 0 &&
                       std::all_of(name.begin(), name.begin() + digits, [](char c) { return c >= '0' && c <= '9'; });
    if (!frame) onlyFrames = 0;
  }
  closedir(dir);
  return onlyFrames;
}

static void RemoveFolderOfFrames(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == NULL) return;
  // The names are gathered first, because deleting entries while readdir walks the folder can
  // disturb the walk.
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : names) unlink((folder + "/" + name).c_str());
  // rmdir takes only an empty folder, so if a file could not be deleted the folder stays with it.
  rmdir(folder.c_str());
}

int PreviewOutput::Open(std::string* error) {
  const std::string& out = options_.output;
  switch (options_.outputKind) {
    case kNoOutput:
      return 1;
    case kWebpOutput:
    case kGifOutput:
      // The final picture counts too: 499 transition frames pass, 500 do not.
      if (FrameCount() > kMostAnimationFrames) {
        *error = "an animation file holds at most " + std::to_string(kMostAnimationFrames) + " frames, this one has " +
                 std::to_string(FrameCount()) + ": write a folder of PNG frames (OUT ending in /) instead";
        return 0;
      }
      break;
    case kSheetOutput: {
      if ((size_t)options_.sheet > FrameCount()) {
        *error = "--sheet " + std::to_string(options_.sheet) + " asks for more frames than the " +
                 std::to_string(FrameCount()) + " of this transition";
        return 0;
      }
      const std::string magick = out.substr(out.find_last_of('.') + 1);
      try {
        // CoderInfo throws for a type it does not know; a type without a writer is made to throw
        // as well, so both end in one message.
        if (!Magick::CoderInfo(magick).isWritable()) throw Magick::ErrorMissingDelegate("not writable");
      } catch (const Magick::Exception&) {
        *error = "ImageMagick cannot write pictures of the type ." + magick + ": " + out;
        return 0;
      }
      sheetFrames_ = SheetFrames(FrameCount(), (size_t)options_.sheet);
      break;
    }
    case kFolderOutput: {
      // Strips the trailing slashes; for a path of slashes alone, npos + 1 wraps to 0 and the
      // empty result becomes the root.
      folder_ = out.substr(0, out.find_last_not_of('/') + 1);
      if (folder_.empty()) folder_ = "/";
      struct stat s;
      if (stat(folder_.c_str(), &s) == 0 && (!S_ISDIR(s.st_mode) || !HoldsOnlyFrames(folder_))) {
        *error = folder_ + (S_ISDIR(s.st_mode) ? " holds files other than PNG frames; it is not replaced"
                                               : " exists and is not a folder");
        return 0;
      }
      const std::string temporary = TemporaryNameFor(folder_);
      if (mkdir(temporary.c_str(), 0777) != 0) {
        *error = "cannot make a folder beside " + folder_ + ": " + strerror(errno);
        return 0;
      }
      // Set only once the folder exists, since Abandon deletes the folder this names.
      temporary_ = temporary;
      return 1;
    }
  }
  if (IsFolder(out)) {
    *error = out + " is a folder";
    return 0;
  }
  // Find out now, not after the rendering, whether OUT's folder takes files.
  const std::string probe = TemporaryNameFor(out);
  // O_EXCL makes the open fail rather than touch a file that already has the probe's name. OUT
  // itself is not opened, so an earlier one is left as it was.
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    *error = "cannot write " + out + ": " + strerror(errno);
    return 0;
  }
  close(fd);
  unlink(probe.c_str());
  return 1;
}

int PreviewOutput::AddFrame(size_t k, const Picture& frame, std::string* error) {
  try {
    switch (options_.outputKind) {
      case kNoOutput:
        return 1;
      case kWebpOutput:
      case kGifOutput:
        images_.push_back(FrameImage(window_, frame));
        return 1;
      case kSheetOutput:
        // Images are kept in order of arrival and FinishSheet pairs images_[i] with
        // sheetFrames_[i], so the frames must come in the order of that list.
        if (std::find(sheetFrames_.begin(), sheetFrames_.end(), k) != sheetFrames_.end()) {
          images_.push_back(FrameImage(window_, frame));
        }
        return 1;
      case kFolderOutput: {
        const std::string path = temporary_ + "/" + FrameFileName(k, FrameCount());
        // Noted before the write, so that Abandon also deletes a file that was only partly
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
      case kGifOutput:
        return FinishAnimation(error);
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

int PreviewOutput::FinishAnimation(std::string* error) {
  const bool webp = options_.outputKind == kWebpOutput;
  const uint32_t ticksPerSecond = webp ? 1000 : 100;  // GIF counts hundredths
  const std::vector<uint32_t> delays = FrameDelays(images_.size(), options_.fps, ticksPerSecond);
  for (size_t k = 0; k < images_.size(); ++k) {
    Magick::Image& image = images_[k];
    // Magick++ images share their data by reference count; this gives the image its own copy
    // before the raw structure is written to.
    image.modifyImage();
    image.image()->ticks_per_second = (ssize_t)ticksPerSecond;
    if (webp) {
      // ImageMagick's WebP writer gives each frame the time from its own
      // start to the next one's, which it reckons as the running sum of the
      // delays through the next frame; the last frame gets the mean of the
      // others. So each image carries the delay of the frame before it.
      image.animationDelay(k == 0 ? 0 : delays[k - 1]);
      image.defineValue("webp", "lossless", "true");
    } else {
      image.animationDelay(delays[k]);
    }
  }
  for (Magick::Image& image : images_) image.magick(webp ? "WEBP" : "GIF");
  images_[0].animationIterations(0);  // repeat
  Magick::Blob blob;
  Magick::writeImages(images_.begin(), images_.end(), &blob);
  // The encoded bytes are in the blob now, so the frames' memory can go before the file is
  // written.
  images_.clear();
  return WriteFileWhole(options_.output, std::string((const char*)blob.data(), blob.length()), error);
}

int PreviewOutput::FinishSheet(std::string* error) {
  const SheetGrid grid = SheetGridFor(images_.size());
  const int32_t w = window_.width, h = window_.height;
  // A twelfth of the height, but at least 20 pixels: 480 gives 40, 48 gives 20.
  const int32_t caption = std::max(20, h / 12);
  Magick::Image sheet(Magick::Geometry((size_t)(grid.columns * w), (size_t)(grid.rows * (h + caption))),
                      Magick::Color(0, 0, 0));
  sheet.fillColor(Magick::Color(65535, 65535, 65535));
  sheet.fontPointsize(caption * 0.6);
  for (size_t i = 0; i < images_.size(); ++i) {
    // Fills the grid row by row: with 3 columns of 64 x 48 frames and 20-pixel captions, image 4
    // lands at x = 64, y = 68.
    const int32_t x = (int32_t)(i % grid.columns) * w, y = (int32_t)(i / grid.columns) * (h + caption);
    sheet.composite(images_[i], x, y, Magick::CopyCompositeOp);
    const size_t k = sheetFrames_[i];
    std::string text = std::to_string(FrameTime(k)) + " ms";
    if (k == times_.size()) text += ", final picture";
    sheet.annotate(text, Magick::Geometry((size_t)w, (size_t)caption, x, y + h), Magick::CenterGravity);
  }
  images_.clear();
  const std::string& out = options_.output;
  std::string magick = out.substr(out.find_last_of('.') + 1);
  // Upper case, so that an extension typed as .webp matches the comparison below.
  for (char& c : magick) c = (char)toupper((unsigned char)c);
  if (magick == "WEBP") sheet.defineValue("webp", "lossless", "true");
  return WriteFileWhole(out, EncodeImage(sheet, magick), error);
}

int PreviewOutput::FinishFolder(std::string* error) {
  // Put the finished folder in place; an earlier preview there (only frames)
  // is moved aside first and removed once the new one stands.
  std::string aside;
  if (IsFolder(folder_)) {
    // The suffix keeps this name apart from temporary_, which was made from the same folder name
    // and is still in use.
    aside = TemporaryNameFor(folder_) + "-old";
    if (rename(folder_.c_str(), aside.c_str()) != 0) {
      *error = "cannot replace " + folder_ + ": " + strerror(errno);
      return 0;
    }
  }
  if (rename(temporary_.c_str(), folder_.c_str()) != 0) {
    *error = "cannot write " + folder_ + ": " + strerror(errno);
    // Puts the earlier preview back. temporary_ stays set, so Abandon still deletes the new
    // frames.
    if (!aside.empty()) rename(aside.c_str(), folder_.c_str());
    return 0;
  }
  // From here the frames belong to the finished folder, and Abandon must find nothing to delete.
  temporary_.clear();
  written_.clear();
  if (!aside.empty()) RemoveFolderOfFrames(aside);
  return 1;
}

void PreviewOutput::Abandon() {
  images_.clear();
  if (temporary_.empty()) return;
  // The files go first, because rmdir fails on a folder that still has entries. Clearing both
  // members afterwards makes a second call do nothing.
  for (const std::string& path : written_) unlink(path.c_str());
  rmdir(temporary_.c_str());
  temporary_.clear();
  written_.clear();
}
