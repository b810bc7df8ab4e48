// The title picture's reader on any bytes: what it accepts it reads within
// the buffers it sized, and what it refuses it holds nothing of.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "dib_file.h"

namespace {

class MemorySource : public DibSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size), at_(0) {}
  unsigned Read(void* buffer, unsigned size) override {
    size_t n = size_ - at_ < size ? size_ - at_ : size;
    memcpy(buffer, data_ + at_, n);
    at_ += n;
    return (unsigned)n;
  }
  unsigned long long Length() override { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource source(data, size);
  DibFile file;
  if (!ReadDibFront(source, &file)) return 0;
  // Accepted pixels must lie in the file, so their size is bounded by it.
  if (file.imageSize > size) __builtin_trap();
  void* bits = malloc(file.imageSize ? file.imageSize : 1);
  ReadDibPixels(source, file, bits);
  free(bits);
  FreeDibInfo(&file);
  return 0;
}
