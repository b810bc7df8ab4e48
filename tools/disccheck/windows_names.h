// Whether Windows can hold a file or folder name as the disc gives it.
#pragma once
#include <string>

// "" when it can; otherwise why not, as a phrase. name is in code page 932;
// inCodePage is false when the disc's name has characters code page 932 lacks.
std::string WindowsNameFault(const std::string& name, bool inCodePage);
