// Pictures in and out of whirlpreview, through Magick++, and files that
// appear only when complete.
#pragma once
#include <stdint.h>

#include <string>

#include <Magick++.h>

#include "whirl_test_support.h"

// A picture file may have at most this many bytes: whirlpreview fits every
// picture into a window of at most 801 x 801 pixels, and even a photo many
// times that size takes far less.
const uint64_t kLargestPictureFile = 64ull << 20;

// Reads any picture ImageMagick reads (the first, if the file holds several).
int ReadPicture(const std::string& path, Magick::Image* picture, std::string* error);

// The picture fitted into the window, keeping its aspect, centred on black
// (a transparent picture is laid over black as well): the plug-in's picture
// buffer layout. A picture of the window's size is taken pixel for pixel.
Picture FitPicture(const Magick::Image& picture, const WhirlWindow& window);

// A frame (picture buffer layout) as an image.
Magick::Image FrameImage(const WhirlWindow& window, const Picture& frame);

// A name beside `path` (a file, or a folder without its trailing slash) for
// writing it before it is complete.
std::string TemporaryNameFor(const std::string& path);

// Writes `bytes` to a temporary name beside `path` and renames it to `path`
// once it is all on disk; on failure nothing is left behind.
int WriteFileWhole(const std::string& path, const std::string& bytes, std::string* error);
// Writes `bytes` to `path` as it is (a file inside a temporary folder); a
// failure is reported under the name `shownAs`.
int WriteFileBytes(const std::string& path, const std::string& bytes, const std::string& shownAs,
                   std::string* error);

// The image encoded in `magick` (a format name such as "PNG").
std::string EncodeImage(Magick::Image image, const std::string& magick);
