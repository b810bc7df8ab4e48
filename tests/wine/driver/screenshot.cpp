/*
 * Copies a window's area from the screen into a 24-bit bitmap and returns its bytes, then uses
 * such a copy to tell whether a control's characters look different from each other. Because the
 * pixels come from the screen and not from the window, whatever covers the window is in the
 * picture too. Both steps rely on the same row length, rounded up to 4 bytes.
 */
#include "screenshot.h"

#include <string.h>

#include <map>
#include <set>
#include <vector>

namespace driver {

std::string ClientPixels(HWND window, int width, int height) { return ClientPixels(window, 0, 0, width, height); }

std::string ClientPixels(HWND window, int left, int top, int width, int height) {
  POINT origin = {left, top};
  ClientToScreen(window, &origin);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = 0;
  HDC screen = GetDC(0);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP shot = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, 0, 0);
  HGDIOBJ old = SelectObject(memory, shot);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  // GDI may still have the copy queued; the bits can be read directly only after a flush.
  GdiFlush();
  // Rows are rounded up to 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
  std::string pixels((const char*)bits, stride * height);
  // The padding bytes are no pixels: keep them zero for comparisons.
  for (int y = 0; y < height; ++y) memset(&pixels[y * stride + width * 3], 0, stride - width * 3);
  // A bitmap cannot be deleted while it is selected, so the old one goes back first.
  SelectObject(memory, old);
  DeleteObject(shot);
  DeleteDC(memory);
  ReleaseDC(0, screen);
  return pixels;
}

int DistinctGlyphPictures(HWND control, int* shown) {
  RECT r;
  GetClientRect(control, &r);
  const int width = r.right, height = r.bottom;
  *shown = 0;
  if (width <= 0 || height <= 0) return 0;
  const std::string dib = ClientPixels(control, width, height);
  const size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
  auto pixel = [&](int x, int y) { return dib.substr(y * stride + x * 3, 3); };
  // The background is the most common colour.
  std::map<std::string, int> count;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ++count[pixel(x, y)];
  std::string background;
  int most = 0;
  for (const auto& c : count)
    if (c.second > most) most = c.second, background = c.first;
  std::vector<std::string> columns(width);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) columns[x] += pixel(x, y) == background ? '.' : '#';
  const std::string blank(height, '.');
  std::set<std::string> pictures;
  for (int x = 0; x < width;) {
    if (columns[x] == blank) {
      ++x;
      continue;
    }
    // Joins the columns up to the next blank one. Each column adds height characters, so pictures
    // of different widths never match; "aba" counts 3 shown and 2 different.
    std::string picture;
    for (; x < width && columns[x] != blank; ++x) picture += columns[x];
    pictures.insert(picture);
    ++*shown;
  }
  return (int)pictures.size();
}

}  // namespace driver
