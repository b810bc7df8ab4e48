// Loads a plug-in DLL from the game's own folder by its full path, never
// from the current folder or the search path. When it cannot be used, a box
// owned by the window names the DLL, the reason and what the game does
// without it.
#pragma once
#include <windows.h>

#include "system_text.h"

struct PlugIn {
  HMODULE module;
  void* entry;  // the named entry point, or 0 when the plug-in is not used
};

PlugIn LoadPlugIn(HWND owner, const GamePath& folder, const char* dllName, const char* entryName,
                  const char* without);
void UnloadPlugIn(PlugIn* plugIn);
