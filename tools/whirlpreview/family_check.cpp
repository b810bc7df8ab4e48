/*
 * Draws the same moment of the transition in several kernel families, each into its own buffer,
 * and tallies where paired buffers differ. The constructor fixes the buffers and the pairs; after
 * that each frame takes one Draw and then one Compare, and Report turns the tallies into text.
 * Without checking there are no pairs, so Compare and Report do nothing. The window and both
 * pictures are held by reference and must outlive the object.
 */
#include "family_check.h"

#include <stdio.h>

FamilyCheck::FamilyCheck(const std::vector<WhirlFamily>& families, bool checking, const WhirlWindow& window,
                         const Picture& oldPicture, const Picture& newPicture, int32_t duration, int counterClockwise)
    : window_(window),
      oldPicture_(oldPicture),
      newPicture_(newPicture),
      duration_(duration),
      counterClockwise_(counterClockwise) {
  // Every frame buffer starts zeroed, as the plug-in's new DIB section does.
  runs_.reserve(families.size());
  // The comparisons below keep pointers to these frames, so runs_ must not grow once this loop is
  // done.
  for (WhirlFamily family : families) runs_.push_back({family, FilledPicture(window, 0)});
  if (!checking) return;
  for (Run& run : runs_) {
    Picture& reference = references_[ArithmeticOf(run.family)];
    // Families of the same arithmetic share one reference, filled by the first of them. One that
    // stays empty belongs to an arithmetic no family uses, and Draw skips it.
    if (reference.empty()) reference = FilledPicture(window, 0);
    comparisons_.push_back({PreviewFamilyName(run.family),
                            run.family == kFpuFamily ? "the reference of the x87 arithmetic"
                                                      : "the reference of the integer arithmetic",
                            &run.frame, &reference, false, 0, 0, 0, PixelDifference()});
  }
  // Each pair is taken once: three families give three pairs, on top of their three comparisons
  // with references.
  for (size_t a = 0; a < runs_.size(); ++a) {
    for (size_t b = a + 1; b < runs_.size(); ++b) {
      comparisons_.push_back({PreviewFamilyName(runs_[a].family), PreviewFamilyName(runs_[b].family), &runs_[a].frame,
                              &runs_[b].frame, ArithmeticOf(runs_[a].family) != ArithmeticOf(runs_[b].family), 0, 0,
                              0, PixelDifference()});
    }
  }
}

Picture& FamilyCheck::Frame(WhirlFamily family) {
  for (Run& run : runs_) {
    if (run.family == family) return run.frame;
  }
  return runs_.front().frame;
}

void FamilyCheck::Draw(uint32_t elapsed) {
  times_.push_back(elapsed);
  for (Run& run : runs_) {
    RenderWhirlFrame(run.family, window_, elapsed, duration_, counterClockwise_, oldPicture_, newPicture_, &run.frame);
  }
  for (int arithmetic = kFpuFamily; arithmetic <= kMmxFamily; ++arithmetic) {
    if (references_[arithmetic].empty()) continue;
    RenderReferenceFrame((WhirlFamily)arithmetic, window_, elapsed, duration_,
                         counterClockwise_, oldPicture_, newPicture_, &references_[arithmetic]);
  }
}

void FamilyCheck::Compare() {
  for (Comparison& c : comparisons_) {
    if (*c.a == *c.b) continue;
    if (c.differentFrames++ == 0) {
      // Only the first difference is located; later ones are just counted. Draw has already pushed
      // this frame's time, hence the - 1.
      c.firstFrame = times_.size() - 1;
      c.firstTime = times_.back();
      c.difference = FirstDifference(window_, *c.a, *c.b);
    }
  }
}

int FamilyCheck::Report(std::string* text) const {
  int differ = 0;
  char line[512];
  const size_t frames = times_.size();
  for (const Comparison& c : comparisons_) {
    const char* first = c.first.c_str();
    const char* second = c.second.c_str();
    if (c.differentFrames == 0) {
      snprintf(line, sizeof line, "%s and %s: byte-equal in all %zu transition frames\n", first, second, frames);
    } else if (c.byDesign) {
      snprintf(line, sizeof line, "%s and %s: %zu of %zu transition frames differ, as their arithmetic does by design\n",
               first, second, c.differentFrames, frames);
    } else {
      // Only a difference that is not by design changes the result.
      differ = 1;
      const PixelDifference& d = c.difference;
      snprintf(line, sizeof line,
               "%s and %s DIFFER in %zu of %zu transition frames; first in frame %zu (%u ms) at pixel x %d, y %d "
               "from the top left: blue, green, red %d, %d, %d against %d, %d, %d\n",
               first, second, c.differentFrames, frames, c.firstFrame, c.firstTime, d.x, d.y, d.first[0], d.first[1],
               d.first[2], d.second[0], d.second[1], d.second[2]);
    }
    *text += line;
  }
  return differ;
}
