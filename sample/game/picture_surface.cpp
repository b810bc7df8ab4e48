/*
 * Keeps a 24-bit picture whose pixels can be reached both by GDI, through a device context, and by
 * plain memory writes. Create makes the context and the bitmap at a fixed size, Load and CopyFrom
 * replace the pixels without changing that size, and Release takes everything down. Load fails on
 * a surface that has not been created.
 */
#include "picture_surface.h"

#include <string.h>

#include "dib_bitmap.h"
#include "text_box.h"

// A bitmap file opened by its name in the form this system takes.
static int LoadFile(const GamePath& path, DibBitmap* file) {
  HANDLE handle = OpenForReading(path);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  const int loaded = file->LoadOpened(handle);
  CloseHandle(handle);
  return loaded;
}

static BITMAPINFO PictureInfo(int32_t width, int32_t height) {
  BITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

int PictureSurface::Create(int32_t width, int32_t height) {
  // Allows a second Create on the same object; the earlier Dc() and Bits() are invalid from here
  // on.
  Release();
  BITMAPINFO info = PictureInfo(width, height);
  dc_ = CreateCompatibleDC(0);
  void* bits = 0;
  if (dc_) bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, 0, 0);
  if (!bitmap_ || !bits) {
    Release();
    return 0;
  }
  previous_ = SelectObject(dc_, bitmap_);
  bits_ = (uint8_t*)bits;
  width_ = width;
  height_ = height;
  memset(bits_, 0, Bytes());
  return 1;
}

void PictureSurface::Release() {
  // GDI does not delete a bitmap that is still selected, so the context gets its first one back.
  // The tests let this run on a half-made or empty surface.
  if (dc_ && previous_) SelectObject(dc_, previous_);
  if (bitmap_) DeleteObject(bitmap_);
  if (dc_) DeleteDC(dc_);
  dc_ = 0;
  bitmap_ = 0;
  previous_ = 0;
  bits_ = 0;
  width_ = height_ = 0;
}

uint32_t PictureSurface::Bytes() const { return (uint32_t)PictureRowBytes(width_) * (uint32_t)height_; }

int PictureSurface::Load(const GamePath& path) {
  DibBitmap file;
  if (!bits_ || !LoadFile(path, &file)) return 0;
  // A negative height marks rows stored top first: -480 still means 480 rows.
  const int32_t rows = file.Height() < 0 ? -file.Height() : file.Height();
  if (file.Width() != width_ || rows != height_) return 0;
  BITMAPINFO info = PictureInfo(width_, height_);
  GdiFlush();  // GDI must be done with the bits before they are written
  // GetDIBits gives the number of rows it copied, so a partial read counts as a failure.
  return GetDIBits(dc_, file.Handle(), 0, (UINT)height_, bits_, &info, DIB_RGB_COLORS) == height_;
}

void PictureSurface::CopyFrom(const PictureSurface& other) {
  GdiFlush();
  if (bits_ && other.bits_ && Bytes() == other.Bytes()) memcpy(bits_, other.bits_, Bytes());
}

int PictureFileSize(const GamePath& path, int32_t* width, int32_t* height) {
  DibBitmap file;
  if (!LoadFile(path, &file)) return 0;
  *width = file.Width();
  *height = file.Height() < 0 ? -file.Height() : file.Height();
  return 1;
}
