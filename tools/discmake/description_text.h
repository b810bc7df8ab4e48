// The description file's text checked before the TOML reader sees it: it
// must be UTF-8 throughout, and outside strings and comments TOML has only
// ASCII (keys, brackets, numbers, blanks). Anything else there is refused
// here with its place, so that the reader never meets it (toml++ 3.3's
// table of blanks ends in undefined behaviour for some such characters).
#pragma once
#include <string>

// false with *why ("3:14: ...", line and column from 1) at the first fault.
bool CheckDescriptionText(const std::string& text, std::string* why);
