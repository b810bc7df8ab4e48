// discmake's description reader: the text check before toml++ and the
// parse behind it never go outside memory or into undefined behaviour, and
// an error always comes back as a message.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "disc_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  DiscDescription description;
  std::string error;
  if (!ReadDescriptionText(std::string((const char*)data, size), "fuzz.toml", &description, &error) && error.empty())
    __builtin_trap();
  return 0;
}
