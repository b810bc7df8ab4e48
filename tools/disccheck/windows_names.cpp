/*
 * Tests a name against the Windows rules one after another and answers with the first reason
 * found: its characters, its last byte, then its stem before the first dot.
 */
#include "windows_names.h"

#include <string.h>

#include "check_world.h"
#include "code_page.h"

std::string WindowsNameFault(const std::string& name, bool inCodePage) {
  if (!inCodePage) return "it has characters that code page 932 lacks";
  if (name.empty()) return "it is empty";
  char last = name.back();
  if (last == '.' || last == ' ') return "it ends in a dot or a blank";
  for (size_t i = 0; i < name.size();) {
    int n = CharacterLength(name.c_str() + i);
    unsigned char c = (unsigned char)name[i];
    // In code page 932 the second byte of a two-byte character can equal '\\' or '|', so only
    // one-byte characters are tested.
    if (n == 1 && (c < 0x20 || strchr("<>:\"/\\|?*", c))) return "it holds a character Windows refuses in names";
    i += n;
  }
  // A device name stays one with any extension: "aux.txt" opens the device.
  std::string stem = FoldedName(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* device : kDevices)
    if (stem == device) return "it is the name of a device";
  // "COM1" to "COM9" match; "COM0" and "COM10" pass.
  if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
      stem[3] <= '9')
    return "it is the name of a device";
  return "";
}
