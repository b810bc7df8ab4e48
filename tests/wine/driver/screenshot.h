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

// How many different pictures the characters of a one-line text control
// show, and in *shown how many characters (runs of columns with ink, apart
// by a blank column) it shows: a font without the text's glyphs draws each
// as the same box, so all come out as one picture.
int DistinctGlyphPictures(HWND control, int* shown);

}  // namespace driver
