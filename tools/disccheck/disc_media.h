// The media a disc is pressed or burnt on, and the room a disc's files take
// on it in an ISO 9660 image with Joliet names: one table for the tool that
// lays discs out and for the one that checks them.
#pragma once
#include <string>

const long long kSectorBytes = 2048;
// The largest file an ISO 9660 directory record can describe in one extent.
const long long kLargestDiscFile = 4294967295LL;

struct DiscMedia {
  std::string name;    // "cd650", ... or the byte count as given
  long long capacity;  // bytes the media holds (whole 2048-byte sectors)
};

// "cd650", "cd700", "dvd5", "dvd9" or a plain decimal byte count; false with
// *why set for anything else (an unknown name, a count too small to hold a
// file system).
bool ParseDiscMedia(const std::string& word, DiscMedia* media, std::string* why);
// The names for a usage text: "cd650|cd700|dvd5|dvd9|BYTES".
const char* DiscMediaNames();

// The room a disc's content takes, counted as the image is laid out: each
// file in whole sectors, each file's and folder's directory records in both
// name trees (ISO 9660 and Joliet), each folder's directory extents rounded
// up to sectors, and the fixed areas (system area, volume descriptors, path
// tables, the authoring tool's padding). It errs on the side of more room.
class DiscSpace {
 public:
  DiscSpace();
  void AddFile(long long bytes);
  void AddFolder();  // a folder below the root
  long long used() const { return used_; }
  // The room one more file or folder would take.
  static long long OfFile(long long bytes);
  static long long OfFolder();

 private:
  long long used_;
};

// The room the files and folders below a host folder take; -1 when the
// folder cannot be read. It is what discs are split by and checked against.
long long DiscSpaceOfFolder(const std::string& hostFolder);
