// What the plug-ins fix about the host engine that loads them. All four
// functions use the cdecl convention: the caller removes the arguments.
#pragma once
#include <stdint.h>

#if defined(_WIN32)
#define DEXO_CDECL __cdecl
#else
#define DEXO_CDECL
#endif

// Exported by the host's main program module, looked up by name.
typedef void(DEXO_CDECL* DexoGetWindowSizeFunction)(int32_t* width, int32_t* height);
typedef int32_t(DEXO_CDECL* DexoDoEventsFunction)(void);  // nonzero: end the transition now
#define DEXO_GET_WINDOW_SIZE_NAME "DexoGetWindowSize"
#define DEXO_DO_EVENTS_NAME "DexoDoEvents"

// Called by the host. Every argument is a 32-bit value.
//   Effect(destination DC, unused, DC holding the new picture, old pixels,
//          new pixels, unused, options text, duration in milliseconds)
//   DexoPlugInMain(unused, host main window, command text, out1, out2)
typedef int32_t(DEXO_CDECL* EffectFunction)(void* destinationDc, int32_t unused1, void* finalDc,
                                            const void* oldPixels, const void* newPixels,
                                            int32_t unused2, const char* options, int32_t duration);
typedef int32_t(DEXO_CDECL* DexoPlugInMainFunction)(int32_t unused, void* window, const char* command,
                                                    int32_t* out1, int32_t* out2);
