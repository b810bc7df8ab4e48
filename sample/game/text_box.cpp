/*
 * Places the text box, a fifth of the picture's height, near the bottom edge and halves the
 * brightness of the pixels under it in place.
 */
#include "text_box.h"

int32_t PictureRowBytes(int32_t width) { return (3 * width + 3) & ~3; }

BoxRect TextBoxRect(int32_t width, int32_t height) {
  const int32_t margin = width >= 64 && height >= 64 ? 16 : 0;
  BoxRect box;
  box.left = margin;
  box.right = width - margin;
  box.bottom = height - margin;
  box.top = box.bottom - height / 5;
  return box;
}

void DarkenBox(uint8_t* pixels, int32_t width, int32_t height, const BoxRect& box) {
  const int32_t stride = PictureRowBytes(width);
  for (int32_t y = box.top; y < box.bottom; ++y) {
    // The buffer starts with the bottom row, so the picture's row 0 is the last one stored.
    uint8_t* row = pixels + (int64_t)(height - 1 - y) * stride;
    for (int32_t i = 3 * box.left; i < 3 * box.right; ++i) row[i] >>= 1;
  }
}
