// Where the checker reads a disc's files from: the host's folders, as the
// disc will be pressed, or (discmake, before it writes a byte) the discs as
// they are planned, so that both are checked by the same code.
#pragma once
#include <stdio.h>

#include <string>
#include <vector>

#include "host_files.h"

class DiscSource {
 public:
  virtual ~DiscSource() {}
  // The entries of a folder, without "." and ".."; false when it is none.
  virtual bool List(const std::string& folder, std::vector<HostEntry>* entries) = 0;
  virtual std::string Join(const std::string& folder, const std::string& name) = 0;
  // A file to read (binary, seekable), or 0.
  virtual FILE* Open(const std::string& path) = 0;
  // A file's bytes without reading it; -1 when it is none.
  virtual long long Size(const std::string& path) = 0;
  // The room a disc's files take on its image (DiscSpace); -1 when it
  // cannot be measured.
  virtual long long Space(const std::string& root) = 0;
};

// The host's own folders.
DiscSource& HostDiscs();
