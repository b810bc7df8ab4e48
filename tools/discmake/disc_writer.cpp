/*
 * Carries out a finished plan in three passes over the discs: the contents of each folder, then
 * the folder times, then the images if wanted. The first failure ends it, and what was written
 * until then stays in the work folder.
 */
#include "disc_writer.h"

#include "disc_contents.h"
#include "disc_output.h"

namespace {

std::string DiscFolder(const std::string& work, int n) { return work + "/disc" + std::to_string(n); }

bool Interrupted(std::string* error) {
  *error = "interrupted";
  return false;
}

}  // namespace

bool WriteDiscs(const DiscPlan& plan, const std::string& work, bool copy, bool iso,
                const volatile sig_atomic_t* interrupted, ProgressLine* progress, WrittenFiles* count,
                std::string* error) {
  long long totalFiles = 0;
  for (const DiscPiece& piece : plan.layout.pieces) totalFiles += (long long)piece.files.size();
  for (int n = 1; n <= plan.layout.discs; ++n) {
    std::string root = DiscFolder(work, n);
    if (!MakeFolder(root, error)) return false;
    for (const DiscItem& item : DiscContents(plan, n)) {
      if (*interrupted) return Interrupted(error);
      std::string path = root + "/" + item.path;
      if (item.folder) {
        if (!MakeFolder(path, error)) return false;
      } else if (item.host.empty()) {
        if (!WriteFileBytes(path, item.bytes, error)) return false;
      } else {
        bool linked;
        if (!PlaceFile(item.host, path, copy, &linked, error)) return false;
        // DirectX files are placed but not counted, since totalFiles holds only the game's files.
        if (!item.game) continue;
        count->copied += linked ? 0 : 1;
        progress->Show("disc " + std::to_string(n) + " of " + std::to_string(plan.layout.discs) + ", " +
                       std::to_string(++count->placed) + " of " + std::to_string(totalFiles) + " files");
      }
    }
  }
  // Comes after all files are in, because adding an entry to a folder changes the folder's time,
  // and before the images, which are made from these folders.
  for (int n = 1; n <= plan.layout.discs; ++n)
    if (!FixFolderTimes(DiscFolder(work, n), error)) return false;
  for (int n = 1; iso && n <= plan.layout.discs; ++n) {
    progress->Show("disc " + std::to_string(n) + " of " + std::to_string(plan.layout.discs) + ": ISO image", true);
    if (!MakeIsoImage(DiscFolder(work, n), DiscFolder(work, n) + ".iso", plan.volume + "_" + std::to_string(n), error))
      return *interrupted ? Interrupted(error) : false;
  }
  progress->Done();
  return *interrupted ? Interrupted(error) : true;
}
