/*
 * Works out frame times, delays and contact-sheet layout in integer arithmetic. Each time is
 * computed from the frame number, so rounding errors do not add up; fps must be positive, as it
 * divides.
 */
#include "frame_schedule.h"

std::vector<uint32_t> TransitionFrameTimes(int32_t duration, int32_t fps) {
  std::vector<uint32_t> times;
  if (duration <= 0) return times;
  for (uint64_t k = 0;; ++k) {
    const uint64_t elapsed = k * 1000 / (uint64_t)fps;
    if (elapsed > (uint64_t)duration) break;
    times.push_back((uint32_t)elapsed);
  }
  return times;
}

// k / fps seconds in ticks, rounded to nearest.
static uint64_t TicksAt(uint64_t k, int32_t fps, uint32_t ticksPerSecond) {
  // Adding half the divisor rounds to nearest: at 60 fps and 1000 ticks, frames start at 0, 17, 33
  // and 50, giving delays 17, 16, 17.
  return (2 * k * ticksPerSecond + (uint64_t)fps) / (2 * (uint64_t)fps);
}

uint64_t FrameStart(size_t k, int32_t fps, uint32_t ticksPerSecond) { return TicksAt(k, fps, ticksPerSecond); }

std::vector<uint32_t> FrameDelays(size_t count, int32_t fps, uint32_t ticksPerSecond) {
  std::vector<uint32_t> delays(count);
  for (size_t k = 0; k < count; ++k) {
    delays[k] = (uint32_t)(TicksAt(k + 1, fps, ticksPerSecond) - TicksAt(k, fps, ticksPerSecond));
  }
  return delays;
}

std::vector<size_t> SheetFrames(size_t count, size_t wanted) {
  std::vector<size_t> frames(wanted);
  for (size_t i = 0; i < wanted; ++i) {
    // Rounded to nearest: 4 out of 11 frames gives 0, 3, 7, 10. With wanted 1 this would divide by
    // zero.
    frames[i] = (2 * i * (count - 1) + (wanted - 1)) / (2 * (wanted - 1));
  }
  return frames;
}

SheetGrid SheetGridFor(size_t n) {
  int32_t columns = 1;
  while ((size_t)columns * columns < n) ++columns;
  const int32_t rows = (int32_t)((n + columns - 1) / columns);
  return {columns, rows};
}

std::string SheetCaption(size_t k, const std::vector<uint32_t>& times, int32_t duration) {
  if (k < times.size()) return std::to_string(times[k]) + " ms";
  return std::to_string(duration > 0 ? duration : 0) + " ms, final picture";
}
