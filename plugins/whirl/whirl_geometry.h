// The window geometry the whirl works in, fixed once the plug-in is attached.
#pragma once
#include <stdint.h>

// The square kernel indexes the squares of columns and rows alike, so both
// stay below this many entries.
const int32_t kSquareTableSize = 400;

struct WhirlGeometry {
  int32_t cx;            // centre column, half width
  int32_t cy;            // centre row counted from the bottom, half height
  int32_t dx;            // width of each side strip beside the central square
  int32_t L;             // bytes per picture row
  float cyFloat;         // first x of every row of the side kernel
  int32_t CentreOffset;  // byte offset of pixel (cx, cy)
  // Output offset walks of the two kernels row by row (row steps and side
  // starts; the side starts are the offsets before the first increment).
  // The kernels here work each row's offsets out from j and read none of them.
  int32_t SquareRowStep1;
  int32_t SquareRowStep2;
  int32_t SideStart1;
  int32_t SideStart2;
  int32_t SideRowStep1;
  int32_t SideRowStep2;
};

// Bytes per row of a bottom-up 24-bit picture W pixels wide.
int32_t PictureRowBytes(int32_t width);

// 1 when the kernels can serve a window of this size: at least 2 x 2, no
// wider than the square table allows, no higher than wide, and row sizes that
// fit the MMX family's 16-bit lanes.
int IsSupportedWindow(int32_t width, int32_t height);

// Fills every field from the window size. The size must be supported.
void DeriveWhirlGeometry(int32_t width, int32_t height, WhirlGeometry* geometry);
