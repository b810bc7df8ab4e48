// The title picture of the main dialog, held selected in a memory device
// context from which the dialog copies it when it paints.
#pragma once
#include <windows.h>

#include "dib_bitmap.h"

class TitleBitmap {
 public:
  TitleBitmap() : memoryDc_(0) {}
  ~TitleBitmap() { Release(); }
  // Releases what was held, loads the picture from the current folder and
  // selects it into a new memory device context compatible with the screen.
  // The device context is made also when no picture could be loaded.
  void Prepare(const char* fileName);
  void Release();

  HDC MemoryDc() const { return memoryDc_; }  // 0 before Prepare
  int HasPicture() const { return picture_.IsLoaded(); }
  // The picture's size in pixels, 0 x 0 without a picture. A smaller
  // picture leaves the rest of the dialog's picture area to be painted.
  int Width() const { return picture_.IsLoaded() ? picture_.Width() : 0; }
  int Height() const;

 private:
  TitleBitmap(const TitleBitmap&);
  TitleBitmap& operator=(const TitleBitmap&);

  HDC memoryDc_;
  DibBitmap picture_;
};

// The process's one title picture. It is defined right after the
// InstanceGuard so that it is destroyed before it.
extern TitleBitmap TheTitleBitmap;
