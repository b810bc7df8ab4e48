#include "disc_writer.h"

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
    if (!MakeFolder(root, error) || !MakeFolder(root + "/game", error)) return false;
    bool ok = true;
    for (size_t f = 0; plan.directxOn[n] && f < plan.directx.folders.size(); ++f) {
      const GameFolder& from = plan.directx.folders[f];
      std::string into = root + "/DirectX" + (from.path.empty() ? "" : "/" + from.path);
      ok = ok && MakeFolder(into, error);
      for (const GameFile& file : from.files) {
        bool linked;
        ok = ok && PlaceFile(file.host, into + "/" + file.name, copy, &linked, error);
      }
    }
    if (!ok) return false;
    if (n == 1) {
      ok = WriteFileBytes(root + "/installer.exe", plan.installer, error) &&
           WriteFileBytes(root + "/install.txt", plan.installTxt, error) &&
           WriteFileBytes(root + "/comment.txt", plan.comment, error) &&
           WriteFileBytes(root + "/autorun.inf", plan.autorun, error) &&
           (plan.bitmap.empty() || WriteFileBytes(root + "/installer.bmp", plan.bitmap, error));
      for (size_t k = 0; ok && k < plan.lists.size(); ++k)
        ok = WriteFileBytes(root + "/filelist" + std::to_string(k) + ".txt", plan.lists[k], error);
      if (!ok) return false;
    } else if (!WriteFileBytes(root + "/" + ProbeFileName(n), "disc " + std::to_string(n) + "\r\n", error)) {
      return false;
    }
  }
  for (const DiscPiece& piece : plan.layout.pieces) {
    std::string folder = DiscFolder(work, piece.disc) + "/game/" + piece.discFolder.substr(5);
    if (!MakeFolder(folder, error)) return false;
    for (int f : piece.files) {
      if (*interrupted) return Interrupted(error);
      const GameFile& file = plan.tree.folders[piece.folder].files[f];
      bool linked;
      if (!PlaceFile(file.host, folder + "/" + file.name, copy, &linked, error)) return false;
      count->copied += linked ? 0 : 1;
      progress->Show("disc " + std::to_string(piece.disc) + " of " + std::to_string(plan.layout.discs) + ", " +
                     std::to_string(++count->placed) + " of " + std::to_string(totalFiles) + " files");
    }
  }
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
