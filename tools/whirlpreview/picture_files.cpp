/*
 * Moves pictures between files, ImageMagick's images and the plug-in's bottom-up BGR buffers.
 * ReadPicture loads a file of limited size and decodes it from memory, FitPicture scales and
 * centres the result into a buffer, and FrameImage goes the other way, giving an image that
 * EncodeImage can turn into file bytes. WriteFileWhole has WriteFileBytes write beside the target
 * and then renames. File errors come back as 0 with a message; ImageMagick's exceptions are caught
 * in ReadPicture but pass through the other functions.
 */
#include "picture_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "stop_request.h"

#include <vector>

// Reads at most `limit` + 1 bytes of the file, so that an endless one such
// as /dev/zero shows as too large.
static int ReadAtMost(const std::string& path, uint64_t limit, std::string* data, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + strerror(errno);
    return 0;
  }
  struct stat s;
  uint64_t expected = 0;
  if (fstat(fd, &s) == 0 && S_ISREG(s.st_mode)) expected = (uint64_t)s.st_size;
  // A file that is too large is told apart from other failures by an error left empty; ReadPicture
  // clears it beforehand and then fills in that message.
  if (expected > limit) {
    close(fd);
    errno = EFBIG;
    return 0;
  }
  // One byte more than the size, so that the end shows as a read of 0 without growing: a file of
  // 1000 bytes gets a buffer of 1001. A pipe has no size to go by and starts at 1, then grows to
  // 65538 and 196612 as it fills.
  data->resize((size_t)std::min<uint64_t>(limit + 1, expected + 1));
  size_t done = 0;
  for (;;) {
    if (done == data->size()) {
      if (done > limit) break;
      data->resize((size_t)std::min<uint64_t>(limit + 1, 2 * (uint64_t)done + 65536));
    }
    const ssize_t n = read(fd, &(*data)[done], data->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read " + path + ": " + strerror(errno);
      close(fd);
      return 0;
    }
    if (n == 0) break;
    done += (size_t)n;
  }
  close(fd);
  data->resize(done);
  if (done > limit) {
    errno = EFBIG;
    return 0;
  }
  return 1;
}

int ReadPicture(const std::string& path, Magick::Image* picture, std::string* error) {
  // Read by our own hand and decoded from memory, so that ImageMagick does not
  // take parts of the name ("[1]", "png:") as instructions.
  std::string data;
  error->clear();
  if (!ReadAtMost(path, kLargestPictureFile, &data, error)) {
    if (error->empty()) {
      *error = path + " is larger than " + std::to_string(kLargestPictureFile >> 20) +
               " MiB, more than any picture file whirlpreview reads (the window is at most 801x801)";
    }
    return 0;
  }
  if (data.empty()) {
    *error = path + " is empty, not a picture";
    return 0;
  }
  try {
    Magick::Image image;
    // Keeps ImageMagick's warnings from being thrown as exceptions, so that a picture with small
    // flaws is still read.
    image.quiet(true);
    image.subImage(0);  // the first picture of an animation only
    image.subRange(1);
    image.read(Magick::Blob(data.data(), data.size()));
    image.autoOrient();  // a photo as it is meant to be seen
    if (image.columns() == 0 || image.rows() == 0) {
      // What ImageMagick returns, without a word, for a picture larger than
      // its memory limit (it keeps no pixels on disk here), 8 bytes a pixel.
      *error = path + " holds no pixels ImageMagick reads; a picture of more than " +
               std::to_string(Magick::ResourceLimits::memory() / 8 / 1000000) + " million pixels is too large";
      return 0;
    }
    *picture = image;
  } catch (const Magick::Exception& e) {
    *error = path + " is not a picture ImageMagick can read (" + e.what() + ")";
    return 0;
  }
  return 1;
}

Picture FitPicture(const Magick::Image& source, const WhirlWindow& w) {
  Magick::Image picture = source;
  if (picture.colorSpace() != Magick::sRGBColorspace) picture.colorSpace(Magick::sRGBColorspace);
  if ((int32_t)picture.columns() != w.width || (int32_t)picture.rows() != w.height) {
    picture.filterType(Magick::LanczosFilter);
    picture.resize(Magick::Geometry((size_t)w.width, (size_t)w.height));  // the largest that fits, same aspect
  }
  Magick::Image canvas(Magick::Geometry((size_t)w.width, (size_t)w.height), Magick::Color(0, 0, 0));
  // The resize keeps the aspect: 1000x1000 in a window of 640x480 becomes 480x480, placed at x =
  // 80, y = 0. When the rest is odd, the right or bottom border is a pixel wider.
  const ssize_t x = (w.width - (ssize_t)picture.columns()) / 2, y = (w.height - (ssize_t)picture.rows()) / 2;
  canvas.composite(picture, x, y, Magick::OverCompositeOp);

  std::vector<uint8_t> topDown((size_t)w.width * w.height * 3);
  canvas.write(0, 0, (size_t)w.width, (size_t)w.height, "BGR", Magick::CharPixel, topDown.data());
  Picture bits = FilledPicture(w, 0);
  // ImageMagick's rows run from the top, the buffer's from the bottom: with a height of 480, row 0
  // goes to row 479.
  for (int32_t row = 0; row < w.height; ++row) {
    memcpy(&bits[(size_t)(w.height - 1 - row) * w.geometry.L], &topDown[(size_t)row * w.width * 3],
           (size_t)w.width * 3);
  }
  return bits;
}

Magick::Image FrameImage(const WhirlWindow& w, const Picture& frame) {
  std::vector<uint8_t> topDown((size_t)w.width * w.height * 3);
  // Undoes the flip of FitPicture. Copying width * 3 bytes a row leaves out whatever else the
  // buffer holds between rows.
  for (int32_t row = 0; row < w.height; ++row) {
    memcpy(&topDown[(size_t)row * w.width * 3], &frame[(size_t)(w.height - 1 - row) * w.geometry.L],
           (size_t)w.width * 3);
  }
  Magick::Image image((size_t)w.width, (size_t)w.height, "BGR", Magick::CharPixel, topDown.data());
  image.depth(8);
  return image;
}

// The name stays in the same folder because rename cannot cross file systems, and the process
// number keeps two runs apart: process 123 writes out/a.webp as out/.a.webp.whirlpreview-123.
std::string TemporaryNameFor(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".whirlpreview-" + std::to_string((long)getpid());
}

int WriteFileBytes(const std::string& path, const std::string& bytes, const std::string& shownAs,
                   std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    *error = "cannot write " + shownAs + ": " + strerror(errno);
    return 0;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes 0 bytes sets no errno, so it is reported as a full disk; giving up here
    // also keeps the loop from going round for ever.
    if (n <= 0) {
      *error = "cannot write " + shownAs + ": " + strerror(n < 0 ? errno : ENOSPC);
      close(fd);
      return 0;
    }
    done += (size_t)n;
  }
  // A full disk may only show when the data is flushed.
  if (fsync(fd) != 0 && errno != EINVAL) {
    *error = "cannot write " + shownAs + ": " + strerror(errno);
    close(fd);
    return 0;
  }
  if (close(fd) != 0) {
    *error = "cannot write " + shownAs + ": " + strerror(errno);
    return 0;
  }
  return 1;
}

int WriteFileWhole(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string temporary = TemporaryNameFor(path);
  if (!WriteFileBytes(temporary, bytes, path, error)) {
    unlink(temporary.c_str());
    return 0;
  }
  StopSignalsHeld held;
  // The last moment to give up, as the rename replaces whatever stood at the path before.
  if (StopRequested()) {
    *error = kStoppedMessage;
    unlink(temporary.c_str());
    return 0;
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + strerror(errno);
    unlink(temporary.c_str());
    return 0;
  }
  return 1;
}

std::string EncodeImage(Magick::Image image, const std::string& magick) {
  Magick::Blob blob;
  image.write(&blob, magick);
  // Encoded bytes may contain zeros, so the length is passed along.
  return std::string((const char*)blob.data(), blob.length());
}
