// The pictures that make_test_bitmaps.sh leaves in the build folder, and
// small bitmap files put together field by field for the cases no tool
// writes.
#pragma once
#include <stdio.h>
#include <string.h>

#include <string>

inline std::string TestBitmapPath(const std::string& name) {
  std::string path = std::string(DEXO_TEST_BITMAPS) + "/" + name;
#ifdef _WIN32
  path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return path;
}

// The whole file, or "" when it cannot be read.
inline std::string ReadTestBitmap(const std::string& name) {
  std::string bytes;
  FILE* f = fopen(TestBitmapPath(name).c_str(), "rb");
  if (!f) return bytes;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  fclose(f);
  return bytes;
}

inline unsigned GetU32(const std::string& bytes, size_t at) {
  const unsigned char* p = (const unsigned char*)bytes.data() + at;
  return p[0] | (p[1] << 8) | (p[2] << 16) | ((unsigned)p[3] << 24);
}

inline void SetU32(std::string* bytes, size_t at, unsigned v) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = (char)(v >> (8 * i));
}

// Where the hand-made file's parts go; the defaults give a 3 x 2 picture of
// 8 bits with a full colour table.
struct BitmapLayout {
  unsigned headerSize = 40;
  int width = 3;
  int height = 2;
  unsigned bitCount = 8;
  unsigned compression = 0;
  unsigned colorsUsed = 0;
  unsigned tableEntries = 256;  // written to the file
  unsigned masks[3] = {0, 0, 0};
  bool masksBehindHeader = false;
  unsigned gap = 0;           // bytes between the table and the pixels
  long long offBits = -1;     // -1: where the pixels start
  long long pixelBytes = -1;  // -1: the padded rows
};

inline unsigned long long PaddedImageSize(const BitmapLayout& l) {
  unsigned long long rows = l.height < 0 ? -(long long)l.height : l.height;
  return ((unsigned long long)l.bitCount * (unsigned)l.width + 31) / 32 * 4 * rows;
}

// Table entry i is (i, i + 1, i + 2, 0) and pixel byte k is k * 7 + 3, so
// that a test can tell which bytes landed where.
inline unsigned char TableByte(size_t k) { return (unsigned char)(k % 4 == 3 ? 0 : k / 4 + k % 4); }
inline unsigned char PixelByte(size_t k) { return (unsigned char)(k * 7 + 3); }

inline std::string MakeBitmap(const BitmapLayout& l) {
  // Sizes outside those of real headers get only the 40 bytes.
  std::string info(l.headerSize < 40 || l.headerSize > 124 ? 40 : l.headerSize, '\0');
  SetU32(&info, 0, l.headerSize);
  SetU32(&info, 4, (unsigned)l.width);
  SetU32(&info, 8, (unsigned)l.height);
  info[12] = 1;  // planes
  info[14] = (char)l.bitCount;
  info[15] = (char)(l.bitCount >> 8);
  SetU32(&info, 16, l.compression);
  SetU32(&info, 32, l.colorsUsed);
  if (info.size() >= 52)
    for (int i = 0; i < 3; ++i) SetU32(&info, 40 + 4 * i, l.masks[i]);
  std::string middle;
  if (l.masksBehindHeader) {
    middle.resize(12);
    for (int i = 0; i < 3; ++i) SetU32(&middle, 4 * i, l.masks[i]);
  }
  for (size_t k = 0; k < 4ull * l.tableEntries; ++k) middle += (char)TableByte(k);
  middle.append(l.gap, '\x55');
  size_t offBits = 14 + info.size() + middle.size();
  unsigned long long pixelBytes = l.pixelBytes < 0 ? PaddedImageSize(l) : (unsigned long long)l.pixelBytes;
  std::string pixels;
  for (size_t k = 0; k < pixelBytes; ++k) pixels += (char)PixelByte(k);

  std::string file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  SetU32(&file, 2, (unsigned)(offBits + pixels.size()));
  SetU32(&file, 10, l.offBits < 0 ? (unsigned)offBits : (unsigned)l.offBits);
  return file + info + middle + pixels;
}
