// The command line of whirlpreview.
#pragma once
#include <stdint.h>

#include <string>

enum FamilyChoice { kPluginsChoice, kChooseX87, kChooseMmx, kChooseSse2, kChooseAll };

enum OutputKind {
  kNoOutput,      // only with --family all: check, write nothing
  kWebpOutput,    // animated lossless WebP
  kGifOutput,     // animated GIF
  kFolderOutput,  // numbered PNG frames (OUT ends in a slash)
  kSheetOutput,   // one picture, format by OUT's extension
};

// Accepted ranges: a transition of at most a minute, at most 240 frames a
// second, and a sheet of at least two frames.
const int32_t kLongestDuration = 60000;
const int32_t kHighestFrameRate = 240;

struct PreviewOptions {
  std::string oldPath, newPath, output;
  OutputKind outputKind = kNoOutput;
  int32_t duration = 1000;
  int32_t fps = 30;
  std::string optionsText;
  int32_t width = 0, height = 0;  // 0: the old picture's size
  FamilyChoice family = kPluginsChoice;
  int32_t sheet = 0;  // frames on the sheet, 0: an animation
  bool help = false;
};

// 1 with the options filled, 0 with a message in `error` (no "whirlpreview:"
// prefix). --help sets `help` and skips every other check.
int ParsePreviewOptions(int argc, const char* const* argv, PreviewOptions* options, std::string* error);

extern const char kPreviewUsage[];
