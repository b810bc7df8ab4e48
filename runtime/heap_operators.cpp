// new and delete on msvcrt.dll's heap, without the C++ library's versions,
// which throw and so bring its exception machinery and a threads library.
// The deliverables allocate a few small objects at start; when even that
// fails there is nothing to go on with.
#include <stdlib.h>

void* operator new(size_t size) {
  void* block = malloc(size != 0 ? size : 1);
  if (block == NULL) abort();
  return block;
}

void operator delete(void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
