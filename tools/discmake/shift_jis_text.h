// The studio's texts and names come in UTF-8; the disc carries Shift-JIS
// (code page 932). A character the code page lacks is named, not replaced.
#pragma once
#include <string>

// false with *why naming the first character code page 932 lacks (or the
// first byte that is not UTF-8), as in: U+00E9 "é" at character 3. A
// character Windows would write as another one (U+2212, U+301C, U+00A5 ...)
// is refused as well: the name would not come back as itself.
bool ShiftJisFromUtf8(const std::string& utf8, std::string* cp932, std::string* why);
