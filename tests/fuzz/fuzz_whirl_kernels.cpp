// The whirl kernels of every family on any window size, time, direction and
// pair of pictures, with the old picture below or above the new one in
// memory and the gap between them poisoned: each frame must equal the
// reference's, and no kernel may read outside the pictures or step a pointer
// past its object.
#include <sanitizer/asan_interface.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "whirl_kernels.h"
#include "whirl_test_support.h"

namespace {

// The input read byte by byte; past its end it reads zeros.
struct Input {
  const uint8_t* data;
  size_t size, at;
  uint32_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t Word() { return Byte() | Byte() << 8; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in = {data, size, 0};
  // Windows up to 130 pixels wide keep a run short; the kernels' arithmetic
  // does not change with the size beyond that.
  const int32_t width = 2 + (int32_t)(in.Byte() % 129);
  const int32_t height = 2 + (int32_t)(in.Byte() % (uint32_t)(width & ~1));
  if (!IsSupportedWindow(width, height)) return 0;
  const WhirlFamily family = (WhirlFamily)(in.Byte() % kWhirlFamilyCount);
  if (!WhirlFamilyRuns(family)) return 0;
  const uint32_t placement = in.Byte();
  const int oldBelow = placement & 1, counterClockwise = (placement >> 1) & 1;
  const int32_t duration = 1 + (int32_t)(in.Word() % 60000);
  const uint32_t elapsed = in.Word() % (uint32_t)(duration + 1);
  const size_t gap = 1 + in.Byte();

  WhirlWindow w;
  MakeWhirlWindow(width, height, &w);
  const size_t pictureSize = (size_t)w.geometry.L * height;
  // Both pictures in one block, the gap between them poisoned; each picture's
  // bytes from the rest of the input, repeated (zeros when it is used up).
  std::vector<uint8_t> block(2 * pictureSize + gap);
  uint8_t* low = block.data();
  uint8_t* high = block.data() + pictureSize + gap;
  uint8_t* oldBits = oldBelow ? low : high;
  uint8_t* newBits = oldBelow ? high : low;
  const size_t rest = in.size - in.at;
  for (size_t k = 0; k < pictureSize; ++k) {
    newBits[k] = rest ? in.data[in.at + k % rest] : 0;
    oldBits[k] = rest ? (uint8_t)~in.data[in.at + (k * 7) % rest] : 0xFF;
  }
  const Picture newPicture(newBits, newBits + pictureSize), oldPicture(oldBits, oldBits + pictureSize);
  ASAN_POISON_MEMORY_REGION(low + pictureSize, gap);

  FrameTables tables;
  MakeFrameTables(elapsed, duration, counterClockwise, family, &tables);
  Picture expected(pictureSize, 0x5A), actual(pictureSize, 0x5A);
  RunReference(family, w, tables, &expected, newPicture, oldPicture);
  RunKernelsAt(family, w, tables, actual.data(), newBits, oldBits);
  ASAN_UNPOISON_MEMORY_REGION(low + pictureSize, gap);
  if (expected != actual) __builtin_trap();
  return 0;
}
