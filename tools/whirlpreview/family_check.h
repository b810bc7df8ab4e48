// The frames of one or more kernel families drawn side by side, and, when
// checking, the plain references they are held to.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "whirl_render.h"

class FamilyCheck {
 public:
  // `checking`: also draw the references and compare every frame of the
  // families that must be byte-equal: each family with the reference of its
  // arithmetic, and families of the same arithmetic with each other.
  // Families of different arithmetic differ by design; theirs are counted.
  FamilyCheck(const std::vector<WhirlFamily>& families, bool checking, const WhirlWindow& window,
              const Picture& oldPicture, const Picture& newPicture, int32_t duration, int counterClockwise);
  FamilyCheck(const FamilyCheck&) = delete;
  FamilyCheck& operator=(const FamilyCheck&) = delete;

  // Draws the next transition frame, at `elapsed` ms, in every family and
  // reference; then Compare.
  void Draw(uint32_t elapsed);
  void Compare();
  // Family f's frame buffer (f among the families given).
  Picture& Frame(WhirlFamily family);

  // One line per comparison; 1 when frames that must be byte-equal differ.
  int Report(std::string* text) const;

 private:
  struct Comparison {
    std::string first, second;
    Picture* a;
    Picture* b;
    bool byDesign;
    size_t differentFrames;
    size_t firstFrame;
    uint32_t firstTime;
    PixelDifference difference;
  };
  struct Run {
    WhirlFamily family;
    Picture frame;
  };

  const WhirlWindow& window_;
  const Picture& oldPicture_;
  const Picture& newPicture_;
  int32_t duration_;
  int counterClockwise_;
  std::vector<Run> runs_;
  Picture references_[2];  // by arithmetic (WhirlFamily), when checking
  std::vector<Comparison> comparisons_;
  std::vector<uint32_t> times_;
};
