/*
 * Turns a plan into the ordered list of folders and files for disc n, writing nothing itself.
 * Control files carry their bytes, while DirectX and game files name a host file to be placed
 * from. A folder is listed before what it holds, so the items can be created in list order.
 */
#include "disc_contents.h"

namespace {

DiscItem Folder(const std::string& path) { return DiscItem{path, true, "", "", 0, false}; }
DiscItem Made(const std::string& path, const std::string& bytes) {
  return DiscItem{path, false, bytes, "", (long long)bytes.size(), false};
}
DiscItem Placed(const std::string& path, const GameFile& file, bool game) {
  return DiscItem{path, false, "", file.host, file.bytes, game};
}

}  // namespace

std::vector<DiscItem> DiscContents(const DiscPlan& plan, int n) {
  std::vector<DiscItem> items{Folder("game")};
  // n counts discs from 1 and indexes directxOn directly, so that list needs an entry at n itself.
  for (size_t f = 0; plan.directxOn[n] && f < plan.directx.folders.size(); ++f) {
    const GameFolder& from = plan.directx.folders[f];
    std::string into = "DirectX" + (from.path.empty() ? "" : "/" + from.path);
    items.push_back(Folder(into));
    for (const GameFile& file : from.files) items.push_back(Placed(into + "/" + file.name, file, false));
  }
  if (n == 1) {
    items.push_back(Made("installer.exe", plan.installer));
    items.push_back(Made("install.txt", plan.installTxt));
    items.push_back(Made("comment.txt", plan.comment));
    items.push_back(Made("autorun.inf", plan.autorun));
    if (!plan.bitmap.empty()) items.push_back(Made("installer.bmp", plan.bitmap));
    for (size_t k = 0; k < plan.lists.size(); ++k)
      items.push_back(Made("filelist" + std::to_string(k) + ".txt", plan.lists[k]));
  } else {
    items.push_back(Made(ProbeFileName(n), "disc " + std::to_string(n) + "\r\n"));
  }
  for (const DiscPiece& piece : plan.layout.pieces) {
    if (piece.disc != n) continue;
    // LayOutDiscs names the folder with a backslash; dropping its first five characters turns
    // game\0001 into game/0001.
    std::string folder = "game/" + piece.discFolder.substr(5);
    items.push_back(Folder(folder));
    for (int f : piece.files) {
      const GameFile& file = plan.tree.folders[piece.folder].files[f];
      items.push_back(Placed(folder + "/" + file.name, file, true));
    }
  }
  return items;
}
