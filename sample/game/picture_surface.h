// A picture in the layout the whirl plug-in works on (24 bits, blue, green,
// red, rows bottom first, padded to 4 bytes), held in a DIB section selected
// into its own memory device context.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "system_text.h"

class PictureSurface {
 public:
  PictureSurface() : dc_(0), bitmap_(0), previous_(0), bits_(0), width_(0), height_(0) {}
  ~PictureSurface() { Release(); }
  int Create(int32_t width, int32_t height);  // black; 1 on success
  void Release();
  // Reads a bitmap file of the surface's size, converting any depth to 24 bits.
  int Load(const GamePath& path);
  void CopyFrom(const PictureSurface& other);

  HDC Dc() const { return dc_; }
  uint8_t* Bits() const { return bits_; }
  uint32_t Bytes() const;

 private:
  PictureSurface(const PictureSurface&);
  PictureSurface& operator=(const PictureSurface&);

  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
  uint8_t* bits_;
  int32_t width_, height_;
};

// The size of a bitmap file's picture; 0 when it cannot be read.
int PictureFileSize(const GamePath& path, int32_t* width, int32_t* height);
