// Per-frame cost of each kernel family at 640 x 480 and 800 x 600 in the
// middle of a transition, against a copy of one frame and against a
// nearest-neighbour rotation of one 24-bit picture by pixman.
#include <math.h>
#include <string.h>

#include <benchmark/benchmark.h>

#include "kernel_timing.h"

#if defined(WHIRL_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

// Every pass redraws the same frame from unchanged pictures, so the passes do equal work.
// DoNotOptimize and ClobberMemory make the compiler treat the output as read, which keeps its
// stores in the loop.
void Kernels(benchmark::State& state, WhirlFamily family) {
  KernelTiming timing;
  SetUpKernelTiming((int32_t)state.range(0), (int32_t)state.range(1), &timing);
  for (auto _ : state) {
    RunTimedKernels(family, &timing);
    benchmark::DoNotOptimize(timing.frame.data());
    benchmark::ClobberMemory();
  }
}

void BM_FpuKernels(benchmark::State& state) { Kernels(state, kFpuFamily); }
void BM_MmxKernels(benchmark::State& state) { Kernels(state, kMmxFamily); }
void BM_Sse2Kernels(benchmark::State& state) { Kernels(state, kSse2Family); }
void BM_ReferenceKernels(benchmark::State& state) {
  KernelTiming timing;
  SetUpKernelTiming((int32_t)state.range(0), (int32_t)state.range(1), &timing);
  for (auto _ : state) {
    // The reference runs on the MMX family's fixed-point tables, so its time compares with the MMX
    // and SSE2 results.
    RunReference(kMmxFamily, timing.window, timing.tables[kMmxFamily], &timing.frame, timing.newPicture,
                 timing.oldPicture);
    benchmark::ClobberMemory();
  }
}

void BM_FrameCopy(benchmark::State& state) {
  const size_t bytes = (size_t)PictureRowBytes((int32_t)state.range(0)) * state.range(1);
  // Filling both vectors here touches their memory before timing starts, so first-use page faults
  // stay out of the loop.
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

#if defined(WHIRL_HAVE_PIXMAN)
void BM_PixmanRotation(benchmark::State& state) {
  const int width = (int)state.range(0), height = (int)state.range(1), stride = PictureRowBytes(width);
  // pixman takes its pixels as 32-bit words and its stride in bytes as a multiple of 4, so the
  // 24-bit rows live in a vector of words.
  std::vector<uint32_t> from((size_t)stride * height / 4 + 1), to(from.size());
  for (size_t k = 0; k < from.size(); ++k) from[k] = (uint32_t)(k * 2654435761u);
  pixman_image_t* source = pixman_image_create_bits(PIXMAN_r8g8b8, width, height, from.data(), stride);
  pixman_image_t* destination = pixman_image_create_bits(PIXMAN_r8g8b8, width, height, to.data(), stride);
  // Turn by half a radian about the centre.
  pixman_transform_t transform;
  pixman_transform_init_identity(&transform);
  // Each call applies its step after the earlier ones: the centre moves to the origin, the turn
  // follows, and the centre moves back. Without the two moves the turn would be about the corner.
  // The matrix takes destination positions to source positions.
  pixman_transform_translate(&transform, NULL, pixman_int_to_fixed(-width / 2), pixman_int_to_fixed(-height / 2));
  pixman_transform_rotate(&transform, NULL, pixman_double_to_fixed(cos(0.5)), pixman_double_to_fixed(sin(0.5)));
  pixman_transform_translate(&transform, NULL, pixman_int_to_fixed(width / 2), pixman_int_to_fixed(height / 2));
  pixman_image_set_transform(source, &transform);
  // Nearest reads one source pixel per output pixel, as the kernels do from each of their
  // pictures.
  pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, NULL, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, source, NULL, destination, 0, 0, 0, 0, 0, 0, width, height);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(source);
  pixman_image_unref(destination);
}
#endif

// The best repetition is reported as "_min" as well, like the Wine timing's
// best of its rounds.
double Fastest(const std::vector<double>& times) {
  // The test keeps times[0] from being read when the list is empty.
  double best = times.empty() ? 0 : times[0];
  for (double t : times) best = t < best ? t : best;
  return best;
}

// The minimum is taken over repetitions, so it appears only when the run asks for more than one,
// for instance with --benchmark_repetitions.
#define WHIRL_SIZES                                                                       \
  ->Args({640, 480})->Args({800, 600})->Unit(benchmark::kMicrosecond)->ComputeStatistics( \
      "min", Fastest)
BENCHMARK(BM_FpuKernels) WHIRL_SIZES;
BENCHMARK(BM_MmxKernels) WHIRL_SIZES;
BENCHMARK(BM_Sse2Kernels) WHIRL_SIZES;
BENCHMARK(BM_ReferenceKernels) WHIRL_SIZES;
BENCHMARK(BM_FrameCopy) WHIRL_SIZES;
#if defined(WHIRL_HAVE_PIXMAN)
BENCHMARK(BM_PixmanRotation) WHIRL_SIZES;
#endif

}  // namespace
