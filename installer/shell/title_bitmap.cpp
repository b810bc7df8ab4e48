#include "title_bitmap.h"

void TitleBitmap::Release() {
  // Without a device context the picture stays; Load releases it itself.
  if (!memoryDc_) return;
  DeleteDC(memoryDc_);
  picture_.Release();
  memoryDc_ = 0;
}

void TitleBitmap::Prepare(const char* fileName) {
  Release();
  picture_.Load(fileName);
  memoryDc_ = CreateCompatibleDC(0);
  if (memoryDc_ && picture_.IsLoaded()) SelectObject(memoryDc_, picture_.Handle());
}

int TitleBitmap::Height() const {
  if (!picture_.IsLoaded()) return 0;
  int h = picture_.Height();
  return h < 0 ? -h : h;
}
