#include "disc_media.h"

#include <filesystem>
#include <system_error>

namespace {

struct KnownMedia {
  const char* name;
  long long sectors;
};
// Recordable capacities: 74- and 80-minute CD-R, and the smaller of DVD-R
// and DVD+R in one and two layers, so that a disc fits either kind.
const KnownMedia kKnownMedia[] = {
    {"cd650", 333000},
    {"cd700", 360000},
    {"dvd5", 2295104},
    {"dvd9", 4171712},
};

// Fixed areas: 16 sectors of system area, the primary and Joliet volume
// descriptors and their terminator, four path tables for each name tree, and
// the 150 sectors of padding authoring tools add at the end.
const long long kFixedBytes = 256 * kSectorBytes;
// A directory record is 33 bytes and the name (at most 64 UTF-16 characters
// in Joliet, 31 in ISO 9660 with a version); both trees, and Rock Ridge
// fields where a tool adds them.
const long long kRecordBytes = 512;
// A folder's own extents in both trees, each rounded up to a sector, and its
// path table entries.
const long long kFolderBytes = 3 * kSectorBytes;

long long WholeSectors(long long bytes) { return (bytes + kSectorBytes - 1) / kSectorBytes * kSectorBytes; }

}  // namespace

bool ParseDiscMedia(const std::string& word, DiscMedia* media, std::string* why) {
  for (const KnownMedia& known : kKnownMedia) {
    if (word == known.name) {
      media->name = known.name;
      media->capacity = known.sectors * kSectorBytes;
      return true;
    }
  }
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 15) {
    *why = "unknown media \"" + word + "\" (" + DiscMediaNames() + ")";
    return false;
  }
  long long bytes = std::stoll(word);
  long long least = DiscSpace().used() + DiscSpace::OfFolder();
  if (bytes < least) {
    *why = "media of " + word + " bytes cannot hold a file system (at least " + std::to_string(least) + ")";
    return false;
  }
  media->name = word;
  media->capacity = bytes / kSectorBytes * kSectorBytes;
  return true;
}

const char* DiscMediaNames() { return "cd650|cd700|dvd5|dvd9|BYTES"; }

DiscSpace::DiscSpace() : used_(kFixedBytes + kFolderBytes) {}

void DiscSpace::AddFile(long long bytes) { used_ += OfFile(bytes); }
void DiscSpace::AddFolder() { used_ += OfFolder(); }
long long DiscSpace::OfFile(long long bytes) { return WholeSectors(bytes) + kRecordBytes; }
long long DiscSpace::OfFolder() { return kFolderBytes + kRecordBytes; }

long long DiscSpaceOfFolder(const std::string& hostFolder) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path root = fs::u8path(hostFolder);
  if (!fs::is_directory(root, error)) return -1;
  DiscSpace space;
  fs::recursive_directory_iterator it(root, error), end;
  if (error) return -1;
  for (; it != end; it.increment(error)) {
    if (error) return -1;
    if (it->is_directory(error)) {
      space.AddFolder();
    } else {
      long long bytes = (long long)it->file_size(error);
      if (error) return -1;
      space.AddFile(bytes);
    }
  }
  return error ? -1 : space.used();
}
