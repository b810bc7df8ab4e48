/*
 * Checks a bitmap's headers against the file's length and builds a compact info block, then reads
 * the pixels. The source is only read forwards, so ReadDibPixels must follow a successful
 * ReadDibFront on the same source, which by then stands frontSize bytes in. Sizes are computed in
 * 64 bits and checked before the info block is allocated.
 */
#include "dib_file.h"

#include <stdlib.h>
#include <string.h>

namespace {

const unsigned kLargestImage = 0x7fffffffu;  // one ReadFile call, and int-safe for GDI

unsigned U16(const unsigned char* p) { return p[0] | (p[1] << 8); }
unsigned U32(const unsigned char* p) {
  // The top byte is made unsigned before the shift, since a value of 128 or more would not fit a
  // signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | ((unsigned)p[3] << 24);
}
int I32(const unsigned char* p) { return (int)U32(p); }
void PutU32(unsigned char* p, unsigned v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
  p[2] = (unsigned char)(v >> 16);
  p[3] = (unsigned char)(v >> 24);
}

// The info header's fields by offset.
enum {
  kHeaderSizeAt = 0,
  kWidthAt = 4,
  kHeightAt = 8,
  kBitCountAt = 14,
  kCompressionAt = 16,
  kSizeImageAt = 20,
  kClrUsedAt = 32,
  kOffBitsAt = 10,  // in the file header
};

// BITMAPINFOHEADER and its V2, V3, V4 and V5 successors: the first 40 bytes
// are the same in all, and the masks follow at 40 in the larger ones.
int IsKnownHeaderSize(unsigned size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

int IsShownBitCount(int bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
         bitCount == 32;
}

int ReadAll(DibSource& source, void* buffer, unsigned size) { return source.Read(buffer, size) == size; }

// Reads and discards, as DibSource has no seek: a gap of 10000 bytes takes reads of 4096, 4096 and
// 1808. A count of 0 succeeds without reading.
int SkipBytes(DibSource& source, unsigned long long count) {
  unsigned char scratch[4096];
  while (count > 0) {
    unsigned n = count < sizeof scratch ? (unsigned)count : (unsigned)sizeof scratch;
    if (!ReadAll(source, scratch, n)) return 0;
    count -= n;
  }
  return 1;
}

// For failures after the info block was allocated; earlier ones hold nothing and return 0
// directly.
int Refuse(DibFile* file) {
  FreeDibInfo(file);
  return 0;
}

}  // namespace

int DibColourCount(int bitCount, int previous) {
  switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 24:
    case 32: return 0;
  }
  return previous;
}

unsigned long long DibRowStride(int bitCount, int width) {
  if (bitCount <= 0 || width <= 0) return 0;
  // Rounds the row's bits up to whole 32-bit words: 24 bits by 5 pixels is 120 bits, (120 + 31) /
  // 32 = 4 words, 16 bytes. Widening before the multiplication keeps a huge width from
  // overflowing.
  return ((unsigned long long)bitCount * (unsigned long long)width + 31) / 32 * 4;
}

int ReadDibFront(DibSource& source, DibFile* file) {
  memset(file, 0, sizeof *file);
  unsigned long long length = source.Length();
  if (!ReadAll(source, file->fileHeader, kDibFileHeaderSize)) return 0;
  if (!ReadAll(source, file->infoHeader, kDibInfoHeaderSize)) return 0;
  const unsigned char* h = file->infoHeader;
  unsigned headerSize = U32(h + kHeaderSizeAt);
  if (!IsKnownHeaderSize(headerSize)) return 0;
  // Room for what the largest accepted header, 124 bytes, has beyond the first 40. With a 40-byte
  // header the read asks for 0 bytes and succeeds.
  unsigned char rest[124 - kDibInfoHeaderSize];
  if (!ReadAll(source, rest, headerSize - kDibInfoHeaderSize)) return 0;

  file->width = I32(h + kWidthAt);
  file->height = I32(h + kHeightAt);
  file->bitCount = (int)U16(h + kBitCountAt);
  file->compression = U32(h + kCompressionAt);
  unsigned colorsUsed = U32(h + kClrUsedAt);

  if (!IsShownBitCount(file->bitCount)) return 0;
  int bitFields = file->compression == kDibBitFields;
  // Masks go only with 16 and 32 bits; without them the pixels must be uncompressed.
  if (bitFields ? file->bitCount != 16 && file->bitCount != 32 : file->compression != kDibRgb) return 0;
  file->colourCount = DibColourCount(file->bitCount, 0);
  // A larger field would read table entries past the room for them.
  if (colorsUsed > (unsigned)file->colourCount) return 0;
  // A colours-used field of 0 means the full table, so 8 bits then reads 256 entries.
  file->entriesRead = colorsUsed ? (int)colorsUsed : file->colourCount;
  // The lowest int is refused because it has no positive counterpart, and the next line negates
  // negative heights.
  if (file->width <= 0 || file->height == 0 || file->height == -0x7fffffff - 1) return 0;
  file->rows = file->height < 0 ? -file->height : file->height;

  // Behind a 40-byte header the masks are separate bytes in the file; larger headers already
  // contain them, so they are in rest and must not be counted twice.
  unsigned masksInFile = bitFields && headerSize == kDibInfoHeaderSize ? kDibMaskBytes : 0;
  // An 8-bit file with a 40-byte header and a full table gives 14 + 40 + 0 + 1024 = 1078.
  file->frontSize = kDibFileHeaderSize + headerSize + masksInFile + 4ull * file->entriesRead;
  // Pixels follow the colour table unless the file header points further on.
  unsigned long long offBits = U32(file->fileHeader + kOffBitsAt);
  file->pixelOffset = offBits > file->frontSize ? offBits : file->frontSize;
  if (file->pixelOffset > length) return 0;
  unsigned long long available = length - file->pixelOffset;
  unsigned long long stride = DibRowStride(file->bitCount, file->width);
  // Division instead of a product that could overflow.
  if (stride > available || (unsigned long long)file->rows > available / stride) return 0;
  unsigned long long imageSize = stride * (unsigned long long)file->rows;
  if (imageSize > kLargestImage) return 0;
  file->imageSize = (unsigned)imageSize;

  // Sized for the full colour table even when the file supplies fewer entries; 16, 24 and 32 bits
  // without masks need just the header.
  file->infoSize = kDibInfoHeaderSize + (bitFields ? (unsigned)kDibMaskBytes : 4u * file->colourCount);
  // Zeroed, so table entries behind the ones read are black.
  file->info = (unsigned char*)calloc(file->infoSize, 1);
  if (!file->info) return 0;
  memcpy(file->info, h, kDibInfoHeaderSize);
  // The block holds only the first 40 header bytes, so a larger size taken from the file would
  // make GDI expect fields that were cut off.
  PutU32(file->info + kHeaderSizeAt, kDibInfoHeaderSize);
  PutU32(file->info + kSizeImageAt, file->imageSize);
  file->colourTable = file->info + kDibInfoHeaderSize;
  if (masksInFile) {
    if (!ReadAll(source, file->colourTable, kDibMaskBytes)) return Refuse(file);
  } else if (bitFields) {
    // Offset 40 of a larger header is the start of rest, where its masks lie.
    memcpy(file->colourTable, rest, kDibMaskBytes);
  } else if (file->entriesRead > 0) {
    if (!ReadAll(source, file->colourTable, 4u * file->entriesRead)) return Refuse(file);
  }
  return 1;
}

int ReadDibPixels(DibSource& source, const DibFile& file, void* bits) {
  // The difference is never negative, because pixelOffset was set to at least frontSize.
  if (!SkipBytes(source, file.pixelOffset - file.frontSize)) return 0;
  return ReadAll(source, bits, file.imageSize);
}

void FreeDibInfo(DibFile* file) {
  free(file->info);
  // Clearing the pointers makes a second call harmless, as free accepts null.
  file->info = 0;
  file->colourTable = 0;
}
