/*
 * Copies a rectangle of the screen into a memory bitmap and returns its bytes, so a window lying
 * over the target is in the picture too.
 */
#include "screenshot.h"

#include <string.h>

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
  // GDI may still hold the blit in its batch, and the bits are read directly below, so it has to
  // be carried out first.
  GdiFlush();
  // Rows are rounded up to 4 bytes: a width of 5 needs 15 bytes and gets 16.
  const size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
  std::string pixels((const char*)bits, stride * height);
  // The padding bytes are no pixels: keep them zero for comparisons.
  for (int y = 0; y < height; ++y) memset(&pixels[y * stride + width * 3], 0, stride - width * 3);
  SelectObject(memory, old);
  DeleteObject(shot);
  DeleteDC(memory);
  ReleaseDC(0, screen);
  return pixels;
}

}  // namespace driver
