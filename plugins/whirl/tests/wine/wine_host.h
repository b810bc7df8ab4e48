// A stand-in for the host engine: exports the two host functions, controls
// the clock whirl.dll sees and records what reaches the destination DC.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <vector>

#include "host_contract.h"
#include "whirl_test_support.h"

// A memory DC holding a bottom-up 24-bit DIB section of the window's size.
class DibPicture {
 public:
  DibPicture(int32_t width, int32_t height);
  ~DibPicture();
  DibPicture(const DibPicture&) = delete;
  DibPicture& operator=(const DibPicture&) = delete;
  HDC dc() const { return dc_; }
  uint8_t* bits() const { return bits_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
  uint8_t* bits_;
};

// Points one import of a loaded module at another function; 0 when the
// module does not import it by name.
int PatchImport(HMODULE module, const char* dllName, const char* function, void* replacement);

// Loads a whirl DLL for a host window of the given size and points its
// import of timeGetTime at the host's clock. NULL when the load fails.
HMODULE LoadWhirl(const char* path, int32_t width, int32_t height);
EffectFunction EffectOf(HMODULE whirl);

// Counts the frame DC and bitmap that whirl.dll makes and releases, through
// its imports of gdi32; `failing` names the one of CreateCompatibleDC and
// CreateDIBSection that fails (NULL: neither).
struct FrameResources {
  int dcsMade, dcsDeleted;
  int bitmapsMade, bitmapsDeleted;
};
int CountFrameResources(HMODULE whirl, const char* failing);
FrameResources FrameResourcesSoFar();

struct Transition {
  const char* options;
  int32_t duration;
  uint32_t startTime;
  std::vector<uint32_t> elapsed;  // what each clock read after the first shows
  int stopAtCall;                 // DexoDoEvents returns 1 on this call (from 1), 0 never
  uint16_t controlWord;           // the host's x87 control word during Effect
  int recordFrames;               // keep a copy of the destination at every DexoDoEvents
  int stackResidue;               // -1: a plain call; 0, 4, 8, 12: the stack pointer modulo 16 at the call
};

struct Outcome {
  int32_t result;
  std::vector<Picture> frames;  // what reached the destination before each later DexoDoEvents
  Picture final;                // the destination after Effect
  int doEventsCalls;
  int clockReads;
  std::vector<uint16_t> controlWordsSeen;  // at every DexoDoEvents call
  uint16_t controlWordAfter;
};

// One Effect call on real DCs: the old picture in plain memory, the new one in
// a DIB section that is also the final DC.
Outcome PlayTransition(EffectFunction effect, const WhirlWindow& window, const Picture& oldPicture,
                       const Picture& newPicture, const Transition& transition);

// What whirl.dll must have shown: each frame of the reference at the given
// times, in a buffer that starts zeroed like every new DIB section.
std::vector<Picture> ReferenceFrames(WhirlFamily family, const WhirlWindow& window, const Picture& oldPicture,
                                     const Picture& newPicture, int32_t duration, int counterClockwise,
                                     const std::vector<uint32_t>& elapsed, size_t count);
