// When each frame of a preview is shown, and how long.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// The elapsed milliseconds of the transition frames a player with `fps`
// frames a second sees: frame k at k * 1000 / fps, rounded down as the
// plug-in's millisecond clock does, while it is not past `duration`. The
// plug-in draws no frame for a duration of 0 or less. The final picture
// follows these frames.
std::vector<uint32_t> TransitionFrameTimes(int32_t duration, int32_t fps);

// How long frame k (0 ... count - 1) is shown, in ticks of `ticksPerSecond`:
// 1 / fps each, rounded so that the delays add up to the frame times.
std::vector<uint32_t> FrameDelays(size_t count, int32_t fps, uint32_t ticksPerSecond);
// When frame k starts, in the same ticks: the sum of the delays before it.
uint64_t FrameStart(size_t k, int32_t fps, uint32_t ticksPerSecond);

// `wanted` frame numbers out of 0 ... count - 1, first and last included and
// evenly spread; wanted >= 2 and count >= wanted.
std::vector<size_t> SheetFrames(size_t count, size_t wanted);

// The grid of a sheet of n frames: the squarest that holds them, rows filled
// first.
struct SheetGrid {
  int32_t columns, rows;
};
SheetGrid SheetGridFor(size_t n);

// The caption of frame k (0 ... times.size()) on a sheet: its time, and for
// the final picture the transition's end.
std::string SheetCaption(size_t k, const std::vector<uint32_t>& times, int32_t duration);
