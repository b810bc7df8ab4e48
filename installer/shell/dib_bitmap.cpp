/*
 * Loads a bitmap file into a DIB section in three steps: ReadDibFront checks the headers and
 * builds the info block, CreateDIBSection allocates pixel memory from it, and ReadDibPixels fills
 * that memory. The members are set only after all three succeed, so a non-null info_ means a
 * complete picture.
 */
#include "dib_bitmap.h"

#include <io.h>
#include <stdlib.h>
#include <string.h>

#include "dib_file.h"

namespace {

class HandleSource : public DibSource {
 public:
  // The handle is borrowed; whoever opened it closes it.
  explicit HandleSource(HANDLE file) : file_(file) {}
  unsigned Read(void* buffer, unsigned size) override {
    DWORD got = 0;
    if (size == 0) return 0;
    if (!ReadFile(file_, buffer, size, &got, 0)) return 0;
    return got;
  }
  unsigned long long Length() override {
    DWORD high = 0;
    DWORD low = GetFileSize(file_, &high);
    // 0xFFFFFFFF is also the valid low half of a file one byte short of 4 GB, so only the last
    // error tells failure apart.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
    return (unsigned long long)high << 32 | low;
  }

 private:
  HANDLE file_;
};

}  // namespace

DibBitmap::DibBitmap()
    : info_(0), colourTable_(0), bits_(0), bitmap_(0), width_(0), height_(0), imageSize_(0), colourCount_(0) {
  memset(&fileHeader_, 0, sizeof fileHeader_);
  memset(&infoHeader_, 0, sizeof infoHeader_);
}

DibBitmap::~DibBitmap() { Release(); }

// bits_ is the section's memory and colourTable_ points into info_, so neither is freed
// separately.
void DibBitmap::Release() {
  if (!info_) return;
  DeleteObject(bitmap_);
  free(info_);
  info_ = 0;
  colourTable_ = 0;
  bits_ = 0;
  bitmap_ = 0;
}

int DibBitmap::Load(const char* fileName) {
  Release();
  if (_access(fileName, 0) != 0) return 0;
  HANDLE file = CreateFileA(fileName, GENERIC_READ, 0, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return 0;
  LoadOpened(file);
  CloseHandle(file);
  return info_ != 0;
}

int DibBitmap::LoadOpened(HANDLE file) {
  Release();
  HandleSource source(file);
  DibFile dib;
  if (ReadDibFront(source, &dib)) {
    void* bits = 0;
    HBITMAP bitmap = CreateDIBSection(0, (BITMAPINFO*)dib.info, DIB_RGB_COLORS, &bits, 0, 0);
    if (bitmap && bits && ReadDibPixels(source, dib, bits)) {
      memcpy(&fileHeader_, dib.fileHeader, sizeof fileHeader_);
      memcpy(&infoHeader_, dib.infoHeader, sizeof infoHeader_);
      // Ownership of the block passes to this object here, so FreeDibInfo is called only on the
      // failure path.
      info_ = (BITMAPINFO*)dib.info;
      colourTable_ = (RGBQUAD*)dib.colourTable;
      bits_ = bits;
      bitmap_ = bitmap;
      width_ = dib.width;
      height_ = dib.height;
      imageSize_ = dib.imageSize;
      colourCount_ = dib.colourCount;
    } else {
      // A half-read picture would show whatever the section held.
      if (bitmap) DeleteObject(bitmap);
      FreeDibInfo(&dib);
    }
  }
  return info_ != 0;
}
