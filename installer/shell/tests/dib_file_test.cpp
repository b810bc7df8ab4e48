/*
 * Feeds bitmap files to the DIB loader from memory and checks what it accepts, what it refuses and
 * how far it read. Load runs the loader's two steps in order: ReadDibFront takes the headers and
 * the colour table, and only after it succeeds does ReadDibPixels fill a buffer of the size the
 * first step worked out. The bytes come from sample files or from a BitmapLayout that MakeBitmap
 * turns into a file, so a header can be made to disagree with what follows it. A refused front
 * part has to leave info null.
 */
#include "dib_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_bitmap_files.h"

namespace {

// Length keeps giving the full size when an error position is set, so the loader's size checks
// pass and the reads themselves come up short.
class MemorySource : public DibSource {
 public:
  // The default error position is the largest size_t, which lies behind the end of the string, so
  // reads then stop only at the end of the bytes.
  explicit MemorySource(const std::string& bytes, size_t readErrorAt = std::string::npos)
      : bytes_(bytes), errorAt_(readErrorAt) {}
  unsigned Read(void* buffer, unsigned size) override {
    size_t end = bytes_.size() < errorAt_ ? bytes_.size() : errorAt_;
    // A read that crosses end is cut short, not refused: with an error at 10, a request for 14
    // bytes returns 10 and the next one returns 0. Since n is at most end - pos_, pos_ cannot pass
    // end and the subtraction cannot wrap.
    size_t n = pos_ >= end ? 0 : end - pos_ < size ? end - pos_ : size;
    memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return (unsigned)n;
  }
  unsigned long long Length() override { return bytes_.size(); }
  size_t pos() const { return pos_; }

 private:
  std::string bytes_;
  size_t errorAt_;
  size_t pos_ = 0;
};

// Reads the whole file as the loader does; the pixels land in a buffer of
// exactly the image size, so a write past it shows under the sanitizer.
struct Loaded {
  int front = 0;
  int pixels = 0;
  DibFile dib;
  std::vector<unsigned char> bits;
  // Where the source stood when loading stopped, which shows how much was read before a refusal.
  size_t endedAt = 0;
  // This runs for refused files too, so FreeDibInfo has to accept a DibFile whose info is null.
  ~Loaded() { FreeDibInfo(&dib); }
};

// When the front part is refused, pixels stays 0 and no buffer is made, so a huge image size in a
// hostile header does not lead to an allocation here.
void Load(const std::string& bytes, Loaded* out, size_t readErrorAt = std::string::npos) {
  MemorySource source(bytes, readErrorAt);
  out->front = ReadDibFront(source, &out->dib);
  if (out->front) {
    out->bits.assign(out->dib.imageSize, 0);
    out->pixels = ReadDibPixels(source, out->dib, out->bits.data());
  }
  out->endedAt = source.pos();
}

// The length is passed along because headers and tables contain zero bytes, at which a plain C
// string would end.
std::string Slice(const unsigned char* p, size_t n) { return std::string((const char*)p, n); }

TEST(DibArithmetic, ColourCountFollowsTheBitCount) {
  const struct {
    // Up to 8 bits the count is 2 to the power of the bit count, and at 16, 24 and 32 bits it is 0
    // whatever came before. A bit count outside these hands back previous unchanged, as 2 after 7
    // gives 7.
    int bitCount, previous, count;
  } cases[] = {
      {1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {16, 9, 0}, {24, 9, 0}, {32, 9, 0},
      {0, 7, 7}, {2, 7, 7},  {64, 0, 0},  {-8, 5, 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DibColourCount(c.bitCount, c.previous), c.count) << c.bitCount << " after " << c.previous;
}

TEST(DibArithmetic, RowsArePaddedToWholeWords) {
  const struct {
    int bitCount, width;
    // The bits of a row are rounded up to a multiple of 32: 3 pixels of 24 bits are 72 bits,
    // rounded to 96, which is 12 bytes. A width or bit count that is zero or negative gives 0.
    unsigned long long stride;
  } cases[] = {
      {1, 1, 4},      {1, 32, 4},     {1, 33, 8},  {4, 8, 4},    {4, 9, 8},
      {8, 3, 4},      {8, 256, 256},  {16, 3, 8},  {24, 1, 4},   {24, 3, 12},
      {24, 300, 900}, {32, 5, 20},
      {32, 0x7fffffff, 0x1fffffffcull},  // beyond 32 bits, not wrapped
      {8, 0, 0},      {8, -1, 0},     {0, 5, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DibRowStride(c.bitCount, c.width), c.stride) << c.bitCount << " x " << c.width;
}

// ImageMagick's (and netpbm's) files: the colour table is the bytes behind
// the headers and the pixels are the last image-size bytes of the file.
TEST(ReadDibFile, FilesFromImageMagickGiveTheirTablesAndPixels) {
  const struct {
    const char* name;
    // The header's size in the file. In memory the header is cut to 40 bytes, so infoSize is 40
    // plus the colour table or the 12 bytes of masks.
    unsigned headerSize;
    int bitCount, colourCount, entriesRead, width, rows;
    unsigned infoSize;
  } cases[] = {
      {"depth1.bmp", 40, 1, 2, 2, 256, 256, 40 + 8},
      {"depth4.bmp", 40, 4, 16, 16, 256, 256, 40 + 64},
      {"depth8.bmp", 40, 8, 256, 256, 256, 256, 40 + 1024},
      {"used16.bmp", 40, 8, 256, 16, 256, 256, 40 + 1024},
      {"depth24.bmp", 40, 24, 0, 0, 256, 256, 40},
      {"large24.bmp", 40, 24, 0, 0, 300, 300, 40},
      {"header124.bmp", 124, 24, 0, 0, 256, 256, 40},
      {"masks32.bmp", 124, 32, 0, 0, 256, 256, 52},
      {"masks16.bmp", 124, 16, 0, 0, 256, 256, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = ReadTestBitmap(c.name);
    ASSERT_FALSE(file.empty());
    Loaded l;
    Load(file, &l);
    ASSERT_TRUE(l.front);
    EXPECT_TRUE(l.pixels);
    EXPECT_EQ(l.dib.bitCount, c.bitCount);
    EXPECT_EQ(l.dib.colourCount, c.colourCount);
    // Only the entries present in the file count here, while colourCount is the full table:
    // used16.bmp has 16 of 256.
    EXPECT_EQ(l.dib.entriesRead, c.entriesRead);
    EXPECT_EQ(l.dib.width, c.width);
    EXPECT_EQ(l.dib.rows, c.rows);
    EXPECT_EQ(l.dib.infoSize, c.infoSize);
    // The table follows a 40-byte header in memory even when the file's own header has 124 bytes.
    EXPECT_EQ(l.dib.colourTable, l.dib.info + 40);
    EXPECT_EQ(l.dib.pixelOffset + l.dib.imageSize, file.size());
    EXPECT_EQ(l.endedAt, file.size());
    // Offset 18 is the 14-byte file header plus the 4-byte size field. That field is left out of
    // the comparison because it is rewritten to 40.
    EXPECT_EQ(Slice(l.dib.info + 4, 12), file.substr(18, 12));  // width, height, planes, bits
    EXPECT_EQ(GetU32(Slice(l.dib.info, 40), 0), 40u);
    EXPECT_EQ(GetU32(Slice(l.dib.info, 40), 20), l.dib.imageSize);
    size_t tableBytes = l.dib.infoSize - 40;
    if (c.colourCount) {
      std::string table = file.substr(14 + c.headerSize, 4 * c.entriesRead);
      // For used16.bmp the file gives 64 bytes, and the other 960 of the 1024 must be zero.
      table.append(tableBytes - table.size(), '\0');
      EXPECT_EQ(Slice(l.dib.colourTable, tableBytes), table);
    } else if (tableBytes) {
      EXPECT_EQ(Slice(l.dib.colourTable, 12), file.substr(14 + 40, 12));  // the masks in the header
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing both strings, which hold up to
    // 270,000 bytes each.
    EXPECT_TRUE(std::string((char*)l.bits.data(), l.bits.size()) == file.substr(l.dib.pixelOffset));
  }
}

TEST(ReadDibFile, CompressedPixelsAreRefused) {
  std::string file = ReadTestBitmap("rle8.bmp");
  // An empty file is refused as well, so without this check the test would pass without having
  // seen any compressed data.
  ASSERT_FALSE(file.empty());
  Loaded l;
  Load(file, &l);
  EXPECT_FALSE(l.front);
  EXPECT_EQ(l.dib.info, nullptr);
}

// A negative height means that the top row comes first. The loader keeps the sign in height and
// gives the count, here 2, in rows.
BitmapLayout TopDown() {
  BitmapLayout l;
  l.height = -2;
  return l;
}
// colorsUsed is what the header claims and tableEntries is what the file holds. They have to agree
// for the pixels to start right behind the table, at 54 + 64.
BitmapLayout Used16() {
  BitmapLayout l;
  l.colorsUsed = 16;
  l.tableEntries = 16;
  return l;
}
BitmapLayout TrueColour() {
  BitmapLayout l;
  l.bitCount = 24;
  l.tableEntries = 0;
  return l;
}
BitmapLayout Masks(unsigned headerSize, unsigned bitCount) {
  BitmapLayout l;
  l.headerSize = headerSize;
  l.bitCount = bitCount;
  l.compression = kDibBitFields;
  l.tableEntries = 0;
  l.masks[0] = 0xf800;
  l.masks[1] = 0x07e0;
  l.masks[2] = 0x001f;
  // A 40-byte header has no room for the masks, so they follow it and push the pixels to 54 + 12.
  // Longer headers hold them inside, at header offset 40.
  l.masksBehindHeader = headerSize == 40;
  return l;
}
BitmapLayout Header(unsigned size) {
  BitmapLayout l;
  l.headerSize = size;
  return l;
}
// The bytes left free and the offset written in the header are set apart, so that the offset can
// also be wrong.
BitmapLayout Gap(unsigned gap, long long offBits) {
  BitmapLayout l;
  l.gap = gap;
  l.offBits = offBits;
  return l;
}

TEST(ReadDibFile, LayoutsBeyondThePlainOneAreReadWhole) {
  const struct {
    const char* what;
    BitmapLayout layout;
    unsigned infoSize, entriesRead;
    // The pixels start at the header's offset unless that lies inside the table or is 0. Then they
    // start at the table's end, 14 + 40 + 1024 = 1078.
    unsigned long long pixelOffset;
  } cases[] = {
      {"top-down rows", TopDown(), 40 + 1024, 256, 54 + 1024},
      {"16 colours used, pixels right behind them", Used16(), 40 + 1024, 16, 54 + 64},
      {"no colour table", TrueColour(), 40, 0, 54},
      {"masks behind a 40-byte header", Masks(40, 16), 52, 0, 54 + 12},
      {"masks in a 108-byte header", Masks(108, 16), 52, 0, 14 + 108},
      {"32-bit masks in a 56-byte header", Masks(56, 32), 52, 0, 14 + 56},
      {"colour table behind a 124-byte header", Header(124), 40 + 1024, 256, 14 + 124 + 1024},
      {"52-byte header", Header(52), 40 + 1024, 256, 14 + 52 + 1024},
      {"gap before the pixels", Gap(10, 54 + 1024 + 10), 40 + 1024, 256, 54 + 1024 + 10},
      {"offset short of the table's end", Gap(0, 54), 40 + 1024, 256, 54 + 1024},
      {"no offset", Gap(0, 0), 40 + 1024, 256, 54 + 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = MakeBitmap(c.layout);
    Loaded l;
    Load(file, &l);
    ASSERT_TRUE(l.front);
    ASSERT_TRUE(l.pixels);
    EXPECT_EQ(l.dib.infoSize, c.infoSize);
    EXPECT_EQ(l.dib.entriesRead, (int)c.entriesRead);
    EXPECT_EQ(l.dib.pixelOffset, c.pixelOffset);
    EXPECT_EQ(l.dib.rows, 2);
    EXPECT_EQ(l.dib.height, c.layout.height);
    EXPECT_EQ(l.dib.imageSize, PaddedImageSize(c.layout));
    for (size_t k = 0; k < l.bits.size(); ++k) ASSERT_EQ(l.bits[k], PixelByte(k)) << "pixel byte " << k;
    if (c.layout.compression == kDibBitFields) {
      EXPECT_EQ(GetU32(Slice(l.dib.colourTable, 12), 0), 0xf800u);
      EXPECT_EQ(GetU32(Slice(l.dib.colourTable, 12), 8), 0x001fu);
    }
    // For mask layouts entriesRead is 0, so this loop is empty. The loop after it skips them too,
    // as their 12 bytes behind the header are masks, not black entries.
    for (size_t k = 0; k < 4 * c.entriesRead; ++k) ASSERT_EQ(l.dib.colourTable[k], TableByte(k)) << k;
    // Entries the file does not give are black, not left over.
    for (size_t k = 4 * c.entriesRead; k < c.infoSize - 40 && !c.layout.compression; ++k)
      ASSERT_EQ(l.dib.colourTable[k], 0) << k;
  }
}

// The layout is taken by value, so a shared base such as TrueColour() is changed only for the one
// case.
BitmapLayout With(BitmapLayout l, void (*change)(BitmapLayout*)) {
  change(&l);
  return l;
}

TEST(ReadDibFile, HostileOrUnsupportedFilesAreRefused) {
  // Several sizes are picked to wrap at 32 bits: 0x40000000 colours of 4 bytes, or 4 rows of
  // 0x40000000 bytes, both come to 2 to the 32nd, which wraps to 0 and would pass a check against
  // the file's length. The lowest height has no positive counterpart in an int. An offset of 54 +
  // 1024 + 1 leaves 7 of the 8 pixel bytes.
  const struct {
    const char* what;
    BitmapLayout layout;
  } cases[] = {
      {"257 colours used at 8 bits", With({}, [](BitmapLayout* l) { l->colorsUsed = 257; })},
      {"huge colours used", With({}, [](BitmapLayout* l) { l->colorsUsed = 0x40000000; })},
      {"17 colours used at 4 bits",
       With({}, [](BitmapLayout* l) { l->bitCount = 4, l->colorsUsed = 17, l->tableEntries = 17; })},
      {"3 colours used at 1 bit",
       With({}, [](BitmapLayout* l) { l->bitCount = 1, l->colorsUsed = 3, l->tableEntries = 3; })},
      {"a colour table at 24 bits",
       With(TrueColour(), [](BitmapLayout* l) { l->colorsUsed = 1, l->tableEntries = 1; })},
      {"width 0", With({}, [](BitmapLayout* l) { l->width = 0; })},
      {"negative width", With({}, [](BitmapLayout* l) { l->width = -3, l->pixelBytes = 8; })},
      {"height 0", With({}, [](BitmapLayout* l) { l->height = 0, l->pixelBytes = 8; })},
      {"lowest height", With({}, [](BitmapLayout* l) { l->height = -0x7fffffff - 1, l->pixelBytes = 8; })},
      {"row stride times height wraps at 32 bits",
       With({}, [](BitmapLayout* l) { l->width = 0x40000000, l->height = 4, l->pixelBytes = 64; })},
      {"largest 32-bit picture",
       With(TrueColour(),
            [](BitmapLayout* l) { l->bitCount = 32, l->width = 0x7fffffff, l->height = 0x7fffffff, l->pixelBytes = 64; })},
      {"pixels one byte short", With({}, [](BitmapLayout* l) { l->pixelBytes = 7; })},
      {"colour table short", With({}, [](BitmapLayout* l) { l->tableEntries = 255, l->pixelBytes = 0; })},
      {"offset past the end", Gap(0, 54 + 1024 + 9)},
      {"offset leaves too few pixel bytes", Gap(0, 54 + 1024 + 1)},
      {"12-byte header", Header(12)},
      {"64-byte header", Header(64)},
      {"41-byte header", Header(41)},
      {"header size 0", Header(0)},
      {"header size larger than the file", Header(0xffffffff)},
      {"bit count 0", With({}, [](BitmapLayout* l) { l->bitCount = 0; })},
      {"bit count 2", With({}, [](BitmapLayout* l) { l->bitCount = 2; })},
      {"bit count 64", With(TrueColour(), [](BitmapLayout* l) { l->bitCount = 64; })},
      {"RLE8", With({}, [](BitmapLayout* l) { l->compression = 1; })},
      {"RLE4", With({}, [](BitmapLayout* l) { l->bitCount = 4, l->compression = 2, l->tableEntries = 16; })},
      {"JPEG", With(TrueColour(), [](BitmapLayout* l) { l->compression = 4; })},
      {"PNG", With(TrueColour(), [](BitmapLayout* l) { l->compression = 5; })},
      {"alpha bit fields", With(Masks(40, 32), [](BitmapLayout* l) { l->compression = 6; })},
      {"bit fields at 8 bits", With(Masks(40, 8), [](BitmapLayout* l) { l->tableEntries = 256; })},
      {"bit fields at 24 bits", Masks(40, 24)},
      {"masks missing", With(Masks(40, 16), [](BitmapLayout* l) { l->masksBehindHeader = false; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = MakeBitmap(c.layout);
    Loaded l;
    Load(file, &l);
    EXPECT_FALSE(l.front);
    EXPECT_EQ(l.dib.info, nullptr);
    EXPECT_LE(l.endedAt, 14u + 124u);  // refused on the headers, before any table or pixel
  }
}

TEST(ReadDibFile, EveryTruncationIsRefused) {
  const BitmapLayout layouts[] = {BitmapLayout(), Used16(), Masks(40, 16), Masks(124, 32), Header(124)};
  for (const auto& layout : layouts) {
    std::string whole = MakeBitmap(layout);
    for (size_t n = 0; n < whole.size(); ++n) {
      Loaded l;
      Load(whole.substr(0, n), &l);
      // The front part alone must notice the cut, even when just the last pixel byte is gone. It
      // can, since here Length shrinks along with the data.
      ASSERT_FALSE(l.front) << "cut at " << n << " of " << whole.size();
      ASSERT_EQ(l.dib.info, nullptr);
    }
  }
}

// A file that shrank or failed to read after its length was taken.
TEST(ReadDibFile, ReadErrorsFailTheLoad) {
  std::string file = MakeBitmap(Gap(6, 54 + 1024 + 6));
  // The errors fall in the file header, in the colour table, in the 6-byte gap that starts at
  // 1078, and on the last pixel byte.
  const size_t errorAt[] = {10, 54 + 100, 54 + 1024 + 3, file.size() - 1};
  for (size_t at : errorAt) {
    Loaded l;
    Load(file, &l, at);
    // Either step may report the error. One in the last pixel byte can only show in ReadDibPixels,
    // because the length still looks right to the front part.
    EXPECT_FALSE(l.front && l.pixels) << "read error at " << at;
  }
}

}  // namespace
