// The encodings of the texts a disc brings: whether a control file is in
// code page 932 and, where it is not, where it breaks and what it looks like;
// host names whose bytes are no UTF-8, shown so that a report stays UTF-8.
#pragma once
#include <string>

struct EncodingFault {
  size_t offset = 0;      // of the first sequence that is no character of code page 932
  int line = 0, column = 0;  // from 1; the column counts characters of the encoding it looks like
  std::string bytes;      // that sequence, as hex: "EF BB"
  std::string looksLike;  // "UTF-8 with a byte-order mark", "UTF-8", "UTF-16", "EUC-JP" or ""
};

// False when text is all code page 932; else true with the fault.
bool FindCp932Fault(const std::string& text, EncodingFault* fault);

// True when text is well-formed UTF-8.
bool IsUtf8(const std::string& text);
// text with every byte that is not part of a well-formed UTF-8 sequence
// written as <XX>: a character no Windows name can hold.
std::string ShownUtf8(const std::string& text);
