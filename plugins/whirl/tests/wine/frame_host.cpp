// A host that saves one frame whirl.dll draws, for comparison with frames
// made elsewhere:
//   whirl_frame_host WHIRL.DLL OLD.bmp NEW.bmp OPTIONS DURATION OUT.bmp E0 E1 ... EK
// The host's clock shows the elapsed times E0 ... EK in turn, then the end of
// the transition; the frame drawn at EK is written to OUT.bmp. The pictures
// are 24-bit bottom-up BMP files of the window's size. Exit code 0 when the
// frame was saved.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "wine_host.h"

namespace {

const size_t kHeaderBytes = 14 + 40;

int ReadBmp(const char* path, int32_t* width, int32_t* height, Picture* pixels) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) return 0;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(file);
  if (bytes.size() < kHeaderBytes || bytes[0] != 'B' || bytes[1] != 'M') return 0;
  BITMAPINFOHEADER info;
  DWORD offset;
  memcpy(&offset, &bytes[10], sizeof offset);
  memcpy(&info, &bytes[14], sizeof info);
  if (info.biBitCount != 24 || info.biCompression != BI_RGB || info.biHeight <= 0) return 0;
  const size_t size = (size_t)PictureRowBytes(info.biWidth) * info.biHeight;
  if (offset + size > bytes.size()) return 0;
  *width = info.biWidth;
  *height = info.biHeight;
  pixels->assign(bytes.begin() + offset, bytes.begin() + offset + size);
  return 1;
}

int WriteBmp(const char* path, int32_t width, int32_t height, const Picture& pixels) {
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  memset(&file, 0, sizeof file);
  memset(&info, 0, sizeof info);
  file.bfType = 0x4D42;
  file.bfOffBits = (DWORD)kHeaderBytes;
  file.bfSize = (DWORD)(kHeaderBytes + pixels.size());
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  FILE* out = fopen(path, "wb");
  if (out == NULL) return 0;
  const int written = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info, sizeof info, 1, out) == 1 &&
                      fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
  return fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8) {
    fprintf(stderr, "usage: whirl_frame_host WHIRL.DLL OLD.bmp NEW.bmp OPTIONS DURATION OUT.bmp E0 ... EK\n");
    return 2;
  }
  int32_t width, height, newWidth, newHeight;
  Picture oldPicture, newPicture;
  if (!ReadBmp(argv[2], &width, &height, &oldPicture) || !ReadBmp(argv[3], &newWidth, &newHeight, &newPicture) ||
      newWidth != width || newHeight != height) {
    fprintf(stderr, "whirl_frame_host: the pictures must be 24-bit BMP files of one size\n");
    return 1;
  }
  HMODULE whirl = LoadWhirl(argv[1], width, height);
  if (whirl == NULL) {
    fprintf(stderr, "whirl_frame_host: %s does not load for %d x %d\n", argv[1], width, height);
    return 1;
  }
  WhirlWindow window;
  MakeWhirlWindow(width, height, &window);

  Transition t;
  t.options = argv[4];
  t.duration = atoi(argv[5]);
  t.startTime = 0x10000;
  for (int a = 7; a < argc; ++a) t.elapsed.push_back((uint32_t)strtoul(argv[a], NULL, 10));
  t.elapsed.push_back((uint32_t)t.duration + 1);
  t.stopAtCall = 0;
  t.controlWord = 0x037F;
  t.recordFrames = 1;
  const Outcome o = PlayTransition(EffectOf(whirl), window, oldPicture, newPicture, t);
  const size_t wanted = (size_t)(argc - 8);
  if (o.frames.size() <= wanted) {
    fprintf(stderr, "whirl_frame_host: whirl.dll drew %zu frames, not %zu\n", o.frames.size(), wanted + 1);
    return 1;
  }
  if (!WriteBmp(argv[6], width, height, o.frames[wanted])) {
    fprintf(stderr, "whirl_frame_host: cannot write %s\n", argv[6]);
    return 1;
  }
  FreeLibrary(whirl);
  return 0;
}
