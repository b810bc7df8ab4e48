// discmake's description reader: the text check before toml++ and the
// parse behind it never go outside memory or into undefined behaviour, and
// an error always comes back as a message. On ASCII input, which toml++
// reads safely as it is, the text it is given instead (literal strings
// made basic strings) must mean the same: both parse to equal tables, or
// neither parses.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include <toml++/toml.h>

#include "description_text.h"
#include "disc_description.h"

namespace {

bool Parses(const std::string& text, toml::table* table) {
  try {
    *table = toml::parse(text);
    return true;
  } catch (const toml::parse_error&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  std::string text((const char*)data, size);
  DiscDescription description;
  std::string error;
  if (!ReadDescriptionText(text, "fuzz.toml", &description, &error) && error.empty()) __builtin_trap();

  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  DescriptionText prepared;
  std::string why;
  if (!ascii || !prepared.Prepare(text, &why)) return 0;
  toml::table original, given;
  bool a = Parses(text, &original), b = Parses(prepared.ascii(), &given);
  if (a != b || (a && original != given)) __builtin_trap();
  return 0;
}
