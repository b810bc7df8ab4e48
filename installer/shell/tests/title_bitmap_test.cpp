// The loader against real GDI: each file goes into a DIB section, and the
// section's pixels, read back through GetDIBits or copied out of the memory
// device context as the dialog paints, must equal what ImageMagick reads
// from the same file.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dib_bitmap.h"
#include "test_bitmap_files.h"
#include "title_bitmap.h"

namespace {

// Three bytes per pixel (red, green, blue), top row first.
typedef std::string Rgb;

// The last four characters, ".bmp", make way for ".rgb", so "depth8.bmp" gives "depth8.rgb".
Rgb ExpectedRgb(const std::string& bmpName) {
  return ReadTestBitmap(bmpName.substr(0, bmpName.size() - 4) + ".rgb");
}

// GDI's 32-bit pixels lie in memory as blue, green, red and an unused byte: 10 20 30 0 becomes 30
// 20 10.
Rgb RgbOf(const std::vector<unsigned char>& bgrx) {
  Rgb rgb;
  for (size_t i = 0; i + 3 < bgrx.size(); i += 4) {
    rgb += (char)bgrx[i + 2];
    rgb += (char)bgrx[i + 1];
    rgb += (char)bgrx[i];
  }
  return rgb;
}

// The negative height asks for the top row first, as in the .rgb files. At 32 bits a row needs no
// padding, so a buffer of 4 * width * height bytes fits exactly.
BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  return bi;
}

// GetDIBits converts the section's own depth to 32 bits. The height must be given positive, also
// for a top-down picture, and the bitmap must not be selected into a device context.
Rgb PixelsOf(HBITMAP bitmap, int width, int height) {
  std::vector<unsigned char> bgrx(4u * width * height);
  BITMAPINFO bi = TopDown32(width, height);
  HDC screen = GetDC(0);
  int rows = GetDIBits(screen, bitmap, 0, height, bgrx.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  EXPECT_EQ(rows, height);
  return RgbOf(bgrx);
}

// What a BitBlt of the dialog's 256 x 256 pixels from (0, 0) of dc yields.
Rgb Painted(HDC dc) {
  BITMAPINFO bi = TopDown32(256, 256);
  void* bits = 0;
  HBITMAP target = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
  HDC targetDc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(targetDc, target);
  EXPECT_TRUE(BitBlt(targetDc, 0, 0, 256, 256, dc, 0, 0, SRCCOPY));
  // GDI may batch drawing calls, and the section's memory is read directly below, so pending work
  // is finished first.
  GdiFlush();
  std::vector<unsigned char> bgrx((unsigned char*)bits, (unsigned char*)bits + 4 * 256 * 256);
  SelectObject(targetDc, old);
  DeleteDC(targetDc);
  DeleteObject(target);
  return RgbOf(bgrx);
}

// Cuts out the part the dialog shows. At width 300 row 1 starts at byte 900 and its first 768
// bytes are kept; the picture must be at least 256 x 256.
Rgb TopLeft256(const Rgb& rgb, int width) {
  Rgb out;
  for (int y = 0; y < 256; ++y) out += rgb.substr(3u * width * y, 3 * 256);
  return out;
}

// Where two pictures first differ, for a readable failure.
std::string FirstDifference(const Rgb& got, const Rgb& want, int width) {
  if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      // Three bytes make a pixel: at width 256, byte 1000 lies in pixel 333, reported as x 77 y 1.
      size_t p = i / 3;
      return "first at x " + std::to_string(p % width) + " y " + std::to_string(p / width);
    }
  return "";
}

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  std::string path = std::string(folder) + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return path;
}

// Variants that no tool writes, made from ImageMagick's files.
std::string FlippedToTopDown(const std::string& file) {
  unsigned offBits = GetU32(file, 10);
  // Offsets count from the start of the file, 14 bytes before the info header: width at 14 + 4,
  // height at 14 + 8, bit count at 14 + 14.
  int width = (int)GetU32(file, 18), height = (int)GetU32(file, 22);
  unsigned bitCount = (unsigned char)file[28];
  // Rows are padded to four bytes: 300 pixels of 24 bits are 7200 bits, giving 225 * 4 = 900
  // bytes.
  size_t stride = (bitCount * width + 31) / 32 * 4;
  std::string out = file.substr(0, offBits);
  SetU32(&out, 22, (unsigned)-height);
  // The source must be stored bottom row first; copying its rows from last to first puts the top
  // row first, as the negated height announces.
  for (int y = height - 1; y >= 0; --y) out += file.substr(offBits + stride * y, stride);
  return out;
}

// Only the pixel offset tells of the gap, so a loader that takes the pixels to follow the colour
// table directly would show the filler bytes.
std::string WithGap(const std::string& file, unsigned gap) {
  unsigned offBits = GetU32(file, 10);
  std::string out = file.substr(0, offBits) + std::string(gap, '\x7f') + file.substr(offBits);
  SetU32(&out, 10, offBits + gap);
  return out;
}

// A 124-byte header with masks cut to a 40-byte one with the masks behind it.
std::string WithMasksBehind40ByteHeader(const std::string& file) {
  unsigned offBits = GetU32(file, 10);
  // In the long header the masks start 40 bytes in, at file offset 54, just where they belong
  // behind a short header. Hence the first 66 bytes stay in place, and only the header size and
  // the pixel offset change.
  std::string out = file.substr(0, 14 + 40) + file.substr(14 + 40, 12) + file.substr(offBits);
  SetU32(&out, 14, 40);
  SetU32(&out, 10, 14 + 40 + 12);
  return out;
}

TEST(DibBitmapLoad, FilesFromImageMagickShowTheirPixels) {
  const struct {
    const char* name;
    int width, height;
  } cases[] = {
      {"depth1.bmp", 256, 256},    {"depth4.bmp", 256, 256},    {"depth8.bmp", 256, 256},
      {"used16.bmp", 256, 256},    {"depth24.bmp", 256, 256},   {"large24.bmp", 300, 300},
      {"header124.bmp", 256, 256}, {"masks32.bmp", 256, 256},   {"masks16.bmp", 256, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibBitmap picture;
    ASSERT_EQ(picture.Load(TestBitmapPath(c.name).c_str()), 1);
    ASSERT_TRUE(picture.IsLoaded());
    ASSERT_NE(picture.Handle(), nullptr);
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
    Rgb want = ExpectedRgb(c.name);
    ASSERT_EQ(want.size(), 3u * c.width * c.height);
    Rgb got = PixelsOf(picture.Handle(), c.width, c.height);
    EXPECT_TRUE(got == want) << FirstDifference(got, want, c.width);
  }
}

TEST(DibBitmapLoad, LayoutsNoToolWritesShowTheSamePixels) {
  const struct {
    const char* what;
    const char* from;
    std::string (*make)(const std::string&);
    int height;
  } cases[] = {
      {"top-down 24-bit", "depth24.bmp", FlippedToTopDown, -256},
      {"top-down 8-bit", "depth8.bmp", FlippedToTopDown, -256},
      {"top-down 300 x 300", "large24.bmp", FlippedToTopDown, -300},
      {"masks behind a 40-byte header", "masks32.bmp", WithMasksBehind40ByteHeader, 256},
      {"gap before the pixels", "used16.bmp", [](const std::string& f) { return WithGap(f, 100); }, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = WriteTemp("variant.bmp", c.make(ReadTestBitmap(c.from)));
    DibBitmap picture;
    ASSERT_EQ(picture.Load(path.c_str()), 1);
    EXPECT_EQ(picture.Height(), c.height);
    int width = picture.Width(), rows = c.height < 0 ? -c.height : c.height;
    Rgb want = ExpectedRgb(c.from);
    Rgb got = PixelsOf(picture.Handle(), width, rows);
    EXPECT_TRUE(got == want) << FirstDifference(got, want, width);
  }
}

// Each case first loads a good picture, so that a failed Load is shown to drop the earlier one as
// well as to refuse the new one.
TEST(DibBitmapLoad, RefusedOrMissingFilesHoldNothing) {
  BitmapLayout tooManyColours;
  tooManyColours.colorsUsed = 300;
  // At 8 bits a row takes 0x40000000 bytes, and four rows make 2^32, which is 0 in 32 bits. Only
  // 64 pixel bytes are written, as the full size would be 4 GB.
  BitmapLayout tooLarge;
  tooLarge.width = 0x40000000;
  tooLarge.height = 4;
  tooLarge.pixelBytes = 64;
  std::string noPlanes = ReadTestBitmap("depth8.bmp");
  noPlanes[26] = 0;  // CreateDIBSection fails on it
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing", TestBitmapPath("none.bmp")},
      {"RLE8 from ImageMagick", TestBitmapPath("rle8.bmp")},
      {"300 colours used", WriteTemp("colours.bmp", MakeBitmap(tooManyColours))},
      {"image size wraps", WriteTemp("large.bmp", MakeBitmap(tooLarge))},
      {"cut short", WriteTemp("short.bmp", ReadTestBitmap("depth24.bmp").substr(0, 54 + 1000))},
      {"no DIB section", WriteTemp("planes.bmp", noPlanes)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DibBitmap picture;
    ASSERT_EQ(picture.Load(TestBitmapPath("depth8.bmp").c_str()), 1);
    HBITMAP before = picture.Handle();
    EXPECT_EQ(picture.Load(c.path.c_str()), 0);
    EXPECT_FALSE(picture.IsLoaded());
    EXPECT_EQ(picture.Handle(), nullptr);
    EXPECT_EQ(GetObjectType(before), 0u);  // the earlier picture was released
  }
}

TEST(DibBitmapLoad, ReleaseDeletesTheSectionOnce) {
  // Kept outside the block so that the handle can be queried after the destructor has run;
  // GetObjectType gives 0 for a deleted object.
  HBITMAP section;
  {
    DibBitmap picture;
    ASSERT_EQ(picture.Load(TestBitmapPath("depth4.bmp").c_str()), 1);
    section = picture.Handle();
    picture.Release();
    EXPECT_EQ(GetObjectType(section), 0u);
    EXPECT_FALSE(picture.IsLoaded());
    picture.Release();
    ASSERT_EQ(picture.Load(TestBitmapPath("depth1.bmp").c_str()), 1);
    section = picture.Handle();
    EXPECT_EQ(GetObjectType(section), (DWORD)OBJ_BITMAP);
  }
  EXPECT_EQ(GetObjectType(section), 0u);  // by the destructor
}

// Prepare is given bare file names, which are looked up in the current folder. That folder belongs
// to the whole process, so each test must put the old one back.
struct InBitmapFolder : ::testing::Test {
  char saved[MAX_PATH];
  void SetUp() override {
    // Saved before the ASSERT can fail, because googletest calls TearDown even then.
    GetCurrentDirectoryA(sizeof saved, saved);
    std::string folder = TestBitmapPath("");
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  }
  void TearDown() override { SetCurrentDirectoryA(saved); }
};

TEST_F(InBitmapFolder, PreparedPictureIsWhatTheDialogPaints) {
  const struct {
    const char* name;
    int width;
  } cases[] = {{"depth24.bmp", 256}, {"depth8.bmp", 256}, {"used16.bmp", 256}, {"large24.bmp", 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TitleBitmap title;
    title.Prepare(c.name);
    ASSERT_NE(title.MemoryDc(), nullptr);
    ASSERT_TRUE(title.HasPicture());
    EXPECT_EQ(title.Width(), c.width);
    EXPECT_EQ(title.Height(), c.width);
    Rgb want = TopLeft256(ExpectedRgb(c.name), c.width);
    Rgb got = Painted(title.MemoryDc());
    EXPECT_TRUE(got == want) << FirstDifference(got, want, 256);
  }
}

// The dialog's Paint copies from the memory device context whether or not a picture was loaded,
// and the size 0 x 0 makes it fill the area with background.
TEST_F(InBitmapFolder, WithoutAPictureTheDeviceContextIsStillMade) {
  const char* names[] = {"none.bmp", "rle8.bmp"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    TitleBitmap title;
    title.Prepare(name);
    EXPECT_NE(title.MemoryDc(), nullptr);
    EXPECT_FALSE(title.HasPicture());
    EXPECT_EQ(title.Width(), 0);
    EXPECT_EQ(title.Height(), 0);
  }
}

TEST_F(InBitmapFolder, ReleaseAndPrepareAgainFreeWhatWasHeld) {
  HDC dc;
  HGDIOBJ section;
  {
    TitleBitmap title;
    EXPECT_EQ(title.MemoryDc(), nullptr);
    title.Release();  // nothing held: nothing to do

    title.Prepare("depth8.bmp");
    dc = title.MemoryDc();
    // TitleBitmap does not hand out the picture's handle, but Prepare selects it into the device
    // context, where GetCurrentObject finds it.
    section = GetCurrentObject(dc, OBJ_BITMAP);
    title.Prepare("depth24.bmp");
    EXPECT_EQ(GetObjectType(dc), 0u);
    // The section can go only after its device context, since GDI does not delete a bitmap while
    // it is selected.
    EXPECT_EQ(GetObjectType(section), 0u);

    dc = title.MemoryDc();
    section = GetCurrentObject(dc, OBJ_BITMAP);
    title.Release();
    EXPECT_EQ(title.MemoryDc(), nullptr);
    EXPECT_FALSE(title.HasPicture());
    EXPECT_EQ(GetObjectType(dc), 0u);
    EXPECT_EQ(GetObjectType(section), 0u);

    title.Prepare("depth1.bmp");
    dc = title.MemoryDc();
    section = GetCurrentObject(dc, OBJ_BITMAP);
    EXPECT_EQ(GetObjectType(section), (DWORD)OBJ_BITMAP);
  }
  EXPECT_EQ(GetObjectType(dc), 0u);  // by the destructor
  EXPECT_EQ(GetObjectType(section), 0u);
}

}  // namespace
