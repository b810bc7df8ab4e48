/*
 * Answers a disc source's questions from the host's own file system, handing each call to a host
 * file function and the space question to the measure discs are split by.
 */
#include "disc_source.h"

#include "disc_media.h"

namespace {

class HostSource : public DiscSource {
 public:
  bool List(const std::string& folder, std::vector<HostEntry>* entries) override { return HostList(folder, entries); }
  std::string Join(const std::string& folder, const std::string& name) override { return HostJoin(folder, name); }
  FILE* Open(const std::string& path) override { return HostOpen(path); }
  long long Size(const std::string& path) override { return HostFileSize(path); }
  long long Space(const std::string& root) override { return DiscSpaceOfFolder(root); }
};

}  // namespace

DiscSource& HostDiscs() {
  // Built on the first call and shared by every caller; it has no fields, so callers cannot
  // disturb each other.
  static HostSource source;
  return source;
}
