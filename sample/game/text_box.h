// The box at the bottom of the picture that a line of text is written in:
// the picture shows through it at half brightness.
#pragma once
#include <stdint.h>

struct BoxRect {
  int32_t left, top, right, bottom;  // pixels, top row 0, right and bottom not included
};

// Bytes of a row of the 24-bit picture buffer: 3 * width rounded up to 4.
int32_t PictureRowBytes(int32_t width);
BoxRect TextBoxRect(int32_t width, int32_t height);
// Halves every colour byte inside the box of a bottom-up 24-bit buffer.
void DarkenBox(uint8_t* pixels, int32_t width, int32_t height, const BoxRect& box);
