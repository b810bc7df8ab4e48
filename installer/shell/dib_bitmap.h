// A Windows bitmap file loaded into a DIB section. The object owns the
// section and its info block; "loaded" means the info block is held.
#pragma once
#include <windows.h>

class DibBitmap {
 public:
  DibBitmap();
  ~DibBitmap();
  // 1 when a picture was loaded; 0 when the file is missing or was refused
  // (then nothing is held).
  int Load(const char* fileName);
  // The same from a file the caller opened for reading (by a name in the
  // form its system takes); the file stays open.
  int LoadOpened(HANDLE file);
  void Release();

  int IsLoaded() const { return info_ != 0; }
  HBITMAP Handle() const { return bitmap_; }
  void* Bits() const { return bits_; }
  int Width() const { return width_; }
  int Height() const { return height_; }  // below 0 for top-down rows
  unsigned ImageSize() const { return imageSize_; }
  int ColourCount() const { return colourCount_; }

 private:
  DibBitmap(const DibBitmap&);
  DibBitmap& operator=(const DibBitmap&);

  BITMAPFILEHEADER fileHeader_;
  BITMAPINFOHEADER infoHeader_;
  BITMAPINFO* info_;
  RGBQUAD* colourTable_;
  void* bits_;
  HBITMAP bitmap_;
  int width_;
  int height_;
  unsigned imageSize_;
  int colourCount_;
};
