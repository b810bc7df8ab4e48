// What the screen shows of a window's client area, read from the screen's
// device context by the driving process.
#pragma once
#include <windows.h>

#include <string>

namespace driver {

// width x height pixels from the client area's top-left corner, in the
// layout of a bottom-up 24-bit DIB: blue, green, red, rows bottom first,
// each padded to 4 bytes.
std::string ClientPixels(HWND window, int width, int height);
// The same from (left, top) of the client area.
std::string ClientPixels(HWND window, int left, int top, int width, int height);

}  // namespace driver
