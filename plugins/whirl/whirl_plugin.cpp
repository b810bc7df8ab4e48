// The DLL entry: binds the host, reads the window size once and builds what
// every transition shares.
#include <windows.h>

#include "detect_mmx.h"
#include "distance_map.h"
#include "whirl_frame.h"
#include "whirl_kernels.h"
#include "whirl_state.h"
#include "x87_control.h"

DexoDoEventsFunction HostDoEvents;
int32_t HasMmx;
WhirlFamily Family;
BITMAPINFOHEADER FrameHeader;
WhirlGeometry Geometry;
MmxConstants Mmx;
uint8_t* DistanceMap;
uint8_t* FadeBuffer;
int32_t FadedLevel;  // set by every Effect before its first frame
uint32_t SquareTable[kSquareTableSize];
FrameTables Tables;

static uint8_t* BuildDistanceMap(int32_t cx, int32_t cy) {
  const SIZE_T size = (SIZE_T)((uint32_t)cx * (uint32_t)cy);
  uint8_t* map = (uint8_t*)VirtualAlloc(NULL, size, MEM_COMMIT, PAGE_READWRITE);
  if (map == NULL) return NULL;
  // Single precision is enough for these roots and the fastest setting.
  X87ControlScope singlePrecision(kX87Precision24, 0);
  FillDistanceMap(map, cx, cy, SquareTable);
  return map;
}

static void ReleaseDistanceMap() {
  if (DistanceMap != NULL) VirtualFree(DistanceMap, 0, MEM_RELEASE);
  DistanceMap = NULL;
}

// The SSE2 family's fade buffer lives as long as the DLL: made per
// transition, its first writes would fault in every page of it each time.
static void ReleaseFadeBuffer() {
  if (FadeBuffer != NULL) VirtualFree(FadeBuffer, 0, MEM_RELEASE);
  FadeBuffer = NULL;
}

static BOOL AttachToHost() {
  HMODULE host = GetModuleHandleA(NULL);
  DexoGetWindowSizeFunction getWindowSize =
      (DexoGetWindowSizeFunction)(void*)GetProcAddress(host, DEXO_GET_WINDOW_SIZE_NAME);
  if (getWindowSize == NULL) return FALSE;
  int32_t width = 0, height = 0;
  getWindowSize(&width, &height);
  HostDoEvents = (DexoDoEventsFunction)(void*)GetProcAddress(host, DEXO_DO_EVENTS_NAME);
  if (HostDoEvents == NULL) return FALSE;
  // Outside these sizes the tables and kernels would reach past their ends.
  if (!IsSupportedWindow(width, height)) return FALSE;

  FrameHeader.biSize = sizeof(BITMAPINFOHEADER);
  FrameHeader.biWidth = width;
  FrameHeader.biHeight = height;
  FrameHeader.biPlanes = 1;
  FrameHeader.biBitCount = 24;
  DeriveWhirlGeometry(width, height, &Geometry);
  // The test builds force a family; a processor that cannot run it refuses
  // the load rather than fault in the first frame.
#if defined(WHIRL_FORCE_FPU_FAMILY)
  HasMmx = 0;  // as on a processor without MMX
  Family = kFpuFamily;
#else
  HasMmx = DetectMmx();
#if defined(WHIRL_FORCE_MMX_FAMILY)
  Family = kMmxFamily;
#elif defined(WHIRL_FORCE_SSE2_FAMILY)
  Family = kSse2Family;
#else
  Family = FastestWhirlFamily();
#endif
  if (!WhirlFamilyRuns(Family)) return FALSE;
#endif
  if (HasMmx) BuildMmxConstants(&Geometry, &Mmx);
  DistanceMap = BuildDistanceMap(Geometry.cx, Geometry.cy);
  if (DistanceMap == NULL) return FALSE;
  if (Family == kSse2Family) {
    FadeBuffer = (uint8_t*)VirtualAlloc(NULL, FadeBufferBytes(&Geometry), MEM_COMMIT, PAGE_READWRITE);
    if (FadeBuffer == NULL) {
      ReleaseDistanceMap();
      return FALSE;
    }
  }
  return TRUE;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) return AttachToHost();
  if (reason == DLL_PROCESS_DETACH) {
    ReleaseFadeBuffer();
    ReleaseDistanceMap();
  }
  return TRUE;
}
