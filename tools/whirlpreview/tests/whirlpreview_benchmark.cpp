// Frames per second of whirlpreview at 640 x 480: the rendering of each
// family (tables and kernels, through a whole transition) and the encoding of
// one frame, which bounds what an output can reach.
#include <benchmark/benchmark.h>

#include "frame_schedule.h"
#include "picture_files.h"
#include "whirl_kernels.h"
#include "whirl_render.h"

namespace {

// The input shared by both benchmarks: two random pictures with fixed seeds, so that runs are
// comparable, and the frame times of one second at 60 fps.
struct Transition {
  WhirlWindow window;
  Picture oldPicture, newPicture, frame;
  std::vector<uint32_t> times;
  Transition() {
    MakeWhirlWindow(640, 480, &window);
    oldPicture = RandomPicture(window, 1);
    newPicture = RandomPicture(window, 2);
    frame = FilledPicture(window, 0);
    times = TransitionFrameTimes(1000, 60);
  }
};

void BM_RenderFrame(benchmark::State& state) {
  const WhirlFamily family = (WhirlFamily)state.range(0);
  // Skipped before any rendering, since a processor without the family's instructions would stop
  // the whole program.
  if (!WhirlFamilyRuns(family)) {
    state.SkipWithError("this processor cannot run the family");
    return;
  }
  state.SetLabel(PreviewFamilyName(family));
  Transition t;
  size_t k = 0;
  for (auto _ : state) {
    RenderWhirlFrame(family, t.window, t.times[k], 1000, 0, t.oldPicture, t.newPicture, &t.frame);
    // Keeps the compiler from dropping a rendering whose pixels nobody reads.
    benchmark::DoNotOptimize(t.frame.data());
    // Walks through the transition and starts over, so the result averages its early, middle and
    // late frames.
    k = (k + 1) % t.times.size();
  }
  // One item is one frame, so the reported items per second are frames per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFrame)->DenseRange(kFpuFamily, kWhirlFamilyCount - 1)->Unit(benchmark::kMillisecond);

void BM_EncodeFrame(benchmark::State& state, const char* magick) {
  Magick::InitializeMagick(NULL);
  Transition t;
  // One frame from the middle of the transition, rendered and converted before the timed loop, so
  // only the encoding is measured.
  RenderWhirlFrame(FastestWhirlFamily(), t.window, 500, 1000, 0, t.oldPicture, t.newPicture, &t.frame);
  Magick::Image image = FrameImage(t.window, t.frame);
  if (std::string(magick) == "WEBP") image.defineValue("webp", "lossless", "true");
  for (auto _ : state) benchmark::DoNotOptimize(EncodeImage(image, magick).size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_EncodeFrame, png, "PNG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFrame, lossless_webp, "WEBP")->Unit(benchmark::kMillisecond);

}  // namespace
