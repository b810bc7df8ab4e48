// The description file's text made safe for the TOML reader before it sees
// it: the text must be UTF-8 throughout, and outside strings and comments
// TOML has only ASCII (keys, brackets, numbers, blanks), so anything else
// there is refused with its place. What the reader then gets is all ASCII:
// every other character of a string written as its \u escape (a literal
// string as the basic string of the same value), of a comment as '?'.
// toml++ 3.3's table of blanks ends in undefined behaviour for some
// characters, and which of them it looks up on its error paths cannot be
// told from outside; on ASCII it looks up none.
#pragma once
#include <string>
#include <vector>

class DescriptionText {
 public:
  // false with *why ("3:14: ...", line and column from 1) at the first fault.
  bool Prepare(const std::string& text, std::string* why);
  const std::string& ascii() const { return ascii_; }
  // The column in the file of a line and column of ascii() (lines stay).
  int OriginalColumn(int line, int column) const;

 private:
  void Emit(const std::string& bytes, int column);
  std::string ascii_;
  std::vector<size_t> lineStarts_;  // offsets in ascii_
  std::vector<int> columns_;        // of each byte of ascii_, in the file
};
