// Text mode over any bytes and any read sizes, against the plain rule: CR LF
// reads as LF, a lone CR stays, Ctrl-Z ends the text.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "fake_platform.h"
#include "text_file.h"

namespace {

// Hands out at most chunk bytes per read, as a slow device would.
class ShortReads : public FakeFileSystem {
 public:
  int chunk = 1;
  int Read(FileStream* stream, void* buffer, int size) override {
    return FakeFileSystem::Read(stream, buffer, size < chunk ? size : chunk);
  }
};

std::string Expected(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0x1A) break;
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  FakePlatform platform;
  ShortReads files;
  UseFiles(&files);
  files.chunk = 1 + data[0] * 37;  // 1 to 9436: across the reader's 4096-byte buffer
  std::string bytes((const char*)data + 2, size - 2);
  files.AddFile("f.txt", bytes);
  std::string expected = Expected(bytes);
  static char buffer[1 << 17];
  int limit = 1 + data[1] * 311;
  int n = ReadTextFile("f.txt", buffer, limit);
  size_t want = expected.size() < (size_t)limit ? expected.size() : (size_t)limit;
  if (n != (int)want || expected.compare(0, want, buffer, n) != 0) __builtin_trap();
  if (files.openStreams() != 0) __builtin_trap();
  return 0;
}
