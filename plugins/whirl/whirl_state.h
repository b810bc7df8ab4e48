// The plug-in's process-wide state: written when the DLL is attached (and the
// frame tables by Effect), read by every transition.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "frame_tables.h"
#include "host_contract.h"
#include "mmx_constants.h"
#include "whirl_family.h"
#include "whirl_geometry.h"

extern DexoDoEventsFunction HostDoEvents;
extern int32_t HasMmx;
extern WhirlFamily Family;  // the kernels every frame runs
extern BITMAPINFOHEADER FrameHeader;
extern WhirlGeometry Geometry;
extern MmxConstants Mmx;
extern uint8_t* DistanceMap;
extern uint8_t* FadeBuffer;  // the SSE2 family's, null for the others
extern int32_t FadedLevel;   // the fade level FadeBuffer holds for this transition, -1 for none
extern uint32_t SquareTable[kSquareTableSize];
extern FrameTables Tables;
