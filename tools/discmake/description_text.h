// The description file's text checked before the TOML reader sees it: it
// must be UTF-8 throughout, and outside strings and comments TOML has only
// ASCII (keys, brackets, numbers, blanks). Anything else there is refused
// here with its place, so that the reader never meets it (toml++ 3.3's
// table of blanks ends in undefined behaviour for some such characters).
#pragma once
#include <string>

// false with *why ("3:14: ...", line and column from 1) at the first fault.
bool CheckDescriptionText(const std::string& text, std::string* why);

// The text with each non-ASCII character (of UTF-8 text) made one 'x'.
// toml++ 3.3.0 looks a character up in a whitespace table that ends in
// undefined behaviour for many (U+00A1 to U+0499, Japanese punctuation
// and kana up to U+3067) wherever it reads one outside a string, as while
// it reads on past a malformed value: the text's structure is read from
// this shadow first, and only when that parses does the text itself reach
// the reader, its non-ASCII characters then in strings and comments alone.
std::string AsciiShadow(const std::string& text);
