// Timing under Wine of what the 32-bit whirl.dll runs: each family's kernels
// per mid-transition frame (duration 1000, e = 500), a copy of one frame,
// and whole Effect frames (kernels, tables, GdiFlush, BitBlt and
// DexoDoEvents) through the DLL built for each family in this host, each the
// 20th part of a transition of 20 frames, with the set-up of a transition
// (timed alone) once in it; and the parts of a frame besides the kernels.
// Prints one "name nanoseconds" line per figure.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel_timing.h"
#include "wine_host.h"

namespace {

double Now() {
  static LARGE_INTEGER frequency;
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return (double)counter.QuadPart * 1e9 / (double)frequency.QuadPart;
}

// A figure: some work and the best time per run seen so far.
struct Figure {
  std::string name;
  std::function<void()> work;
  int runsPerCall;  // the work does this many of what is reported
  double best;
};

// Every figure in turn, round after round, each time for about a tenth of
// a second: the best of the rounds is reported, so that a busy moment of the
// machine does not favour one figure over another.
void Measure(std::vector<Figure>* figures, int rounds) {
  for (Figure& f : *figures) {
    f.work();
    f.best = 1e30;
  }
  for (int round = 0; round < rounds; ++round) {
    for (Figure& f : *figures) {
      int calls = 0;
      const double start = Now();
      double elapsed = 0;
      do {
        f.work();
        ++calls;
        elapsed = Now() - start;
      } while (elapsed < 1e8);
      const double perRun = elapsed / calls / f.runsPerCall;
      if (perRun < f.best) f.best = perRun;
    }
  }
}

std::string Name(const char* what, int32_t width, int32_t height) {
  char name[80];
  snprintf(name, sizeof name, "%s/%d/%d", what, width, height);
  return name;
}

// Whole frames through a DLL: the clock stands at e = 500 for 20 frames, or
// (`moving`) goes from 490 by a millisecond a frame, then the transition
// ends. Frames come faster than that, so a standing clock is the common
// case; a moving one changes the tables every other frame and the fade
// level every fourth.
struct EffectRun {
  HMODULE whirl;
  WhirlWindow window;
  Picture oldPicture, newPicture;
  Transition transition;
};
const int kEffectFrames = 20;

void SetUpEffectRun(const char* dll, int32_t width, int32_t height, int moving, EffectRun* run) {
  run->whirl = LoadWhirl(dll, width, height);
  MakeWhirlWindow(width, height, &run->window);
  run->oldPicture = RandomPicture(run->window, 1);
  run->newPicture = RandomPicture(run->window, 2);
  Transition& t = run->transition;
  t.options = "";
  t.duration = 1000;
  t.startTime = 0;
  t.elapsed.assign(kEffectFrames, 500);
  for (int k = 0; moving && k < kEffectFrames; ++k) t.elapsed[k] = 490 + k;
  t.elapsed.push_back(1001);
  t.stopAtCall = 0;
  t.controlWord = 0x037F;
  t.recordFrames = 0;
  t.stackResidue = -1;
}

}  // namespace

// whirl_timing.exe WIDTH HEIGHT. A DLL takes its window size once per
// process, so each size is timed by a process of its own.
int main(int argc, char** argv) {
  const int32_t width = argc > 2 ? atoi(argv[1]) : 640, height = argc > 2 ? atoi(argv[2]) : 480;
  KernelTiming timing;
  SetUpKernelTiming(width, height, &timing);
  Picture copy(timing.frame.size());
  struct Family {
    WhirlFamily family;
    const char* name;  // as in the figures' names
    const char* dll;   // the DLL built to run it
  } const families[] = {
      {kFpuFamily, "x87", WHIRL_FPU_DLL}, {kMmxFamily, "mmx", WHIRL_MMX_DLL}, {kSse2Family, "sse2", WHIRL_SSE2_DLL}};
  EffectRun runs[kWhirlFamilyCount], movingRuns[kWhirlFamilyCount];
  std::vector<Figure> figures;
  for (const Family& f : families) {
    const WhirlFamily family = f.family;
    figures.push_back({Name((std::string("wine_") + f.name + "_kernels").c_str(), width, height),
                       [&timing, family] { RunTimedKernels(family, &timing); }, 1, 0});
  }
  figures.push_back({Name("wine_sse2_fade", width, height), [&timing] { RunTimedSse2Fade(&timing); }, 1, 0});
  figures.push_back({Name("wine_frame_copy", width, height),
                     [&] {
                       memcpy(copy.data(), timing.newPicture.data(), copy.size());
                       __asm__ __volatile__("" : : "r"(copy.data()) : "memory");
                     },
                     1, 0});
  for (const Family& f : families) {
    for (int moving = 0; moving <= 1; ++moving) {
      EffectRun* run = moving ? &movingRuns[f.family] : &runs[f.family];
      SetUpEffectRun(f.dll, width, height, moving, run);
      if (run->whirl == NULL) return 1;
      const EffectFunction effect = EffectOf(run->whirl);
      figures.push_back(
          {Name((std::string("wine_") + f.name + (moving ? "_effect_frame_moving" : "_effect_frame")).c_str(), width,
                height),
           [run, effect] { PlayTransition(effect, run->window, run->oldPicture, run->newPicture, run->transition); },
           kEffectFrames, 0});
    }
  }
  // The same transition with no frame: what the 20 frames above share
  // (the host's pictures, the frame bitmap, the final copy).
  EffectRun empty;
  SetUpEffectRun(WHIRL_SSE2_DLL, width, height, 0, &empty);
  if (empty.whirl == NULL) return 1;
  empty.transition.elapsed.assign(1, 1001);
  const EffectFunction emptyEffect = EffectOf(empty.whirl);
  figures.push_back({Name("wine_effect_setup", width, height),
                     [&empty, emptyEffect] {
                       PlayTransition(emptyEffect, empty.window, empty.oldPicture, empty.newPicture, empty.transition);
                     },
                     1, 0});
  // The parts of a whole frame besides the kernels, each alone: the frame's
  // tables, the copy of a frame to the host's DC, and (once a transition)
  // the frame bitmap made, its pages first written, and released.
  FrameTables tables;
  figures.push_back({Name("wine_frame_tables", width, height),
                     [&tables] {
                       MakeFrameTables(500, 1000, 0, kSse2Family, &tables);
                       __asm__ __volatile__("" : : "r"(&tables) : "memory");
                     },
                     1, 0});
  DibPicture frameBitmap(width, height), hostDestination(width, height);
  memset(frameBitmap.bits(), 1, copy.size());
  memset(hostDestination.bits(), 2, copy.size());
  figures.push_back({Name("wine_frame_bitblt", width, height),
                     [&] {
                       GdiFlush();
                       BitBlt(hostDestination.dc(), 0, 0, width, height, frameBitmap.dc(), 0, 0, SRCCOPY);
                       GdiFlush();
                     },
                     1, 0});
  figures.push_back({Name("wine_frame_bitmap", width, height),
                     [&] {
                       DibPicture made(width, height);
                       memset(made.bits(), 3, copy.size());
                     },
                     1, 0});
  Measure(&figures, 8);
  for (const Figure& f : figures) printf("%s %.0f\n", f.name.c_str(), f.best);
  return 0;
}
