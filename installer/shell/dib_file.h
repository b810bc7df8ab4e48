// Reads a Windows bitmap file front to back into what a DIB section needs:
// the info block (header and colour table) first, then the pixels straight
// into the section's memory. Every file whose headers ask for more than the
// file holds, or for a layout the title picture cannot show, is refused, so
// nothing is ever read or written outside what was allocated.
//
// Shown: 1, 4, 8 bits with a colour table, 16, 24 and 32 bits uncompressed,
// 16 and 32 bits with bit-field masks; bottom-up or top-down rows; info
// headers of 40, 52, 56, 108 and 124 bytes (the larger ones are cut to 40
// bytes plus masks, so colour-space fields and profiles are not used);
// pixels behind the colour table or further on at the file header's offset.
// Refused: compressed pixels (RLE, JPEG, PNG), any other bit count or header
// size, a colours-used field larger than the bit depth's colour count (so
// any colour table at 16, 24 and 32 bits), a width of 0 or less, a height of
// 0, and anything the file is too short for.
#pragma once

enum {
  kDibFileHeaderSize = 14,
  kDibInfoHeaderSize = 40,
  kDibMaskBytes = 12,  // red, green, blue bit-field masks
  kDibRgb = 0,         // uncompressed
  kDibBitFields = 3,
};

// Where the bytes of the file come from: the file itself in the program,
// memory in tests.
class DibSource {
 public:
  virtual ~DibSource() {}
  // Bytes read into buffer; fewer than size only at the end or on an error.
  virtual unsigned Read(void* buffer, unsigned size) = 0;
  // Bytes in the whole file.
  virtual unsigned long long Length() = 0;
};

struct DibFile {
  unsigned char fileHeader[kDibFileHeaderSize];  // as read
  unsigned char infoHeader[kDibInfoHeaderSize];  // the first 40 bytes, as read
  // The BITMAPINFO handed to CreateDIBSection: a 40-byte header (with its
  // size, image size and colours-used fields made consistent with what was
  // checked), then the masks or the colour table. Held from a successful
  // ReadDibFront until FreeDibInfo.
  unsigned char* info;
  unsigned infoSize;
  unsigned char* colourTable;  // info + 40
  int width;
  int height;                  // as in the header: below 0 for top-down rows
  int rows;                    // |height|
  int bitCount;
  unsigned compression;
  int colourCount;             // colour-table entries the bit depth calls for
  int entriesRead;             // colour-table entries taken from the file
  unsigned imageSize;          // row stride x rows
  unsigned long long frontSize;    // bytes ReadDibFront took from the file
  unsigned long long pixelOffset;  // where the pixels start in the file
};

// Colour-table entries that a bit count calls for; any other bit count keeps
// the previous count.
int DibColourCount(int bitCount, int previous);

// Bytes of a row padded to whole 32-bit words; 0 when width or bit count is
// not above 0.
unsigned long long DibRowStride(int bitCount, int width);

// Reads the file and info headers, the masks and the colour table. 1 when the
// file is one that can be shown and its pixels fit in the file; then
// file->info is held. 0 otherwise, with nothing held.
int ReadDibFront(DibSource& source, DibFile* file);

// Reads imageSize bytes of pixels into bits (which holds at least that many),
// stepping over any gap up to pixelOffset. 1 when all were read.
int ReadDibPixels(DibSource& source, const DibFile& file, void* bits);

void FreeDibInfo(DibFile* file);
