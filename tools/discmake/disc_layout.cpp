/*
 * Decides which disc each installed file goes on and writes the file lists that tell the installer
 * how to copy it. LayOutDiscs marks files and folders with one bit per option, groups a folder's
 * files by equal marks into pieces, fills the discs with them and then numbers the pieces.
 * FileListTexts walks those pieces in the same order and must get the same tree and description,
 * since pieces refer to both by index. Files that no option includes are left off the discs.
 */
#include "disc_layout.h"

#include <stdio.h>

#include <algorithm>
#include <map>

#include "disc_media.h"

namespace {

const long long kMegabyte = 1048576;

// The folder of the tree at this '/'-separated path, or -1.
int FolderAt(const GameTree& tree, const std::string& path) {
  for (size_t i = 0; i < tree.folders.size(); ++i)
    if (tree.folders[i].path == path) return (int)i;
  return -1;
}

std::string Normal(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path == "." ? "" : path;
}

// The slash is part of the comparison, so data2 is not taken to be inside data. An empty folder
// contains every path.
bool Inside(const std::string& path, const std::string& folder) {
  return folder.empty() || path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

long long PieceRoom(const GameFolder& folder, const std::vector<int>& files) {
  long long room = DiscSpace::OfFolder();
  for (int f : files) room += DiscSpace::OfFile(folder.files[f].bytes);
  return room;
}

}  // namespace

std::string ProbeFileName(int disc) { return "disc" + std::to_string(disc) + ".id"; }

bool LayOutDiscs(const GameTree& tree, const DiscDescription& description, const DiscRoom& room, DiscLayout* layout,
                 std::string* error) {
  // Which options install each file, and which need each folder made.
  std::vector<std::vector<unsigned>> fileOptions(tree.folders.size());
  // Bit o is set when option o must have this folder, even if it installs no file in it.
  std::vector<unsigned> folderNeeds(tree.folders.size(), 0);
  for (size_t f = 0; f < tree.folders.size(); ++f) fileOptions[f].assign(tree.folders[f].files.size(), 0);
  layout->optionBytes.assign(description.options.size(), 0);
  for (size_t o = 0; o < description.options.size(); ++o) {
    unsigned bit = 1u << o;
    for (const std::string& given : description.options[o].include) {
      std::string path = Normal(given);
      int folder = FolderAt(tree, path);
      // A folder counts as found even when it holds no files; an include that names a file is
      // found in the loop below.
      bool found = folder >= 0;
      for (size_t f = 0; f < tree.folders.size(); ++f) {
        const GameFolder& gf = tree.folders[f];
        bool whole = folder >= 0 && Inside(gf.path, path);
        if (whole) folderNeeds[f] |= bit;
        for (size_t i = 0; i < gf.files.size(); ++i) {
          std::string filePath = gf.path.empty() ? gf.files[i].name : gf.path + "/" + gf.files[i].name;
          // Overlapping includes set the same bit again, so a file named both by itself and
          // through its folder is counted once in optionBytes.
          if (whole || filePath == path) {
            fileOptions[f][i] |= bit;
            found = true;
          }
        }
      }
      if (!found) {
        *error = DescriptionPlace(description, "option." + std::to_string(o) + ".include") + "option " +
                 std::to_string(o) + " includes \"" + given + "\", which is not in the game folder";
        return false;
      }
    }
    // Every folder above what the option installs is made by it too.
    for (size_t f = 0; f < tree.folders.size(); ++f) {
      // An include of a single file marks just the file, so its folder's need has to be worked out
      // from the files' marks.
      bool any = (folderNeeds[f] & bit) != 0;
      for (unsigned options : fileOptions[f]) any = any || (options & bit);
      if (!any) continue;
      // Climbs until the parent index is negative, marking the folder itself on the way.
      for (int up = (int)f; up >= 0; up = tree.folders[up].parent) folderNeeds[up] |= bit;
    }
  }
  for (size_t f = 0; f < tree.folders.size(); ++f)
    for (size_t i = 0; i < tree.folders[f].files.size(); ++i)
      for (size_t o = 0; o < description.options.size(); ++o)
        if (fileOptions[f][i] & (1u << o)) layout->optionBytes[o] += tree.folders[f].files[i].bytes;

  // The pieces, folder by folder (parents first); in a folder the files
  // every option installs first.
  std::vector<DiscPiece> wanted;
  for (size_t f = 0; f < tree.folders.size(); ++f) {
    // The mask is the key and larger ones come first. With two options the order is 3 (both), 2
    // (option 1), 1 (option 0).
    std::map<unsigned, std::vector<int>, std::greater<unsigned>> groups;
    for (size_t i = 0; i < tree.folders[f].files.size(); ++i)
      if (fileOptions[f][i]) groups[fileOptions[f][i]].push_back((int)i);
    unsigned covered = 0;
    for (const auto& group : groups) {
      wanted.push_back(DiscPiece{(int)f, group.first, group.second, 0, ""});
      covered |= group.first;
    }
    // Options that need the folder but install no file in it get an empty piece. If needs are 3
    // and only option 0 has files here, covered is 1 and bare is 2, so option 1 still makes the
    // folder. Folder 0 gets no such piece.
    unsigned bare = f == 0 ? 0 : folderNeeds[f] & ~covered;
    if (bare) wanted.push_back(DiscPiece{(int)f, bare, {}, 0, ""});
  }

  // The discs filled in list order up to their room, a folder split where a
  // disc fills: no disc is begun while the one before has room for the next
  // file, so the count is the least the room allows. The empty folders are
  // made from disc 1, so that an option that adds only a folder asks for no
  // other disc.
  const long long largest = room.capacity - room.laterFixed - DiscSpace::OfFolder();
  int disc = 1;
  // The empty folders' room is set aside on disc 1 before any file is placed, since they go there
  // whatever their place in the list.
  long long used = room.firstFixed;
  for (const DiscPiece& piece : wanted)
    if (piece.files.empty()) used += DiscSpace::OfFolder();
  layout->pieces.clear();
  for (const DiscPiece& piece : wanted) {
    const GameFolder& folder = tree.folders[piece.folder];
    if (piece.files.empty()) {
      DiscPiece bare = piece;
      bare.disc = 1;
      layout->pieces.push_back(bare);
      continue;
    }
    DiscPiece part = piece;
    part.files.clear();
    long long partRoom = DiscSpace::OfFolder();
    for (int file : piece.files) {
      long long bytes = folder.files[file].bytes, fileRoom = DiscSpace::OfFile(bytes);
      // largest is what a fresh later disc has left, its folder's record included. A file that
      // passes here therefore fits after one step to the next disc, even if the first disc has
      // less room.
      if (fileRoom > largest) {
        std::string path = folder.path.empty() ? folder.files[file].name : folder.path + "/" + folder.files[file].name;
        // The largest file a disc can take: whole sectors, less its directory record.
        long long most = (largest - DiscSpace::OfFile(0)) / kSectorBytes * kSectorBytes;
        *error = "the game's file \"" + path + "\" (" + std::to_string(bytes) +
                 " bytes) is larger than one disc holds: a disc of " + std::to_string(room.capacity) +
                 " bytes takes files of at most " + std::to_string(most) +
                 " bytes, with the room its file system and the disc's own files (" +
                 std::to_string(room.capacity - most) + " bytes) take";
        return false;
      }
      // partRoom joins used only once the piece is finished, so both are counted here. With a
      // capacity of 100, used 60, partRoom 10 and a file of 40, the sum of 110 moves the file to
      // the next disc.
      if (used + partRoom + fileRoom > room.capacity) {
        // When the disc fills before the piece's first file is placed, no empty folder is left
        // behind on it.
        if (!part.files.empty()) {
          part.disc = disc;
          layout->pieces.push_back(part);
          part.files.clear();
        }
        ++disc;
        used = room.laterFixed;
        partRoom = DiscSpace::OfFolder();
      }
      part.files.push_back(file);
      partRoom += fileRoom;
    }
    // The part holds at least one file here, because the pieces without files were dealt with
    // above and a file is added on every pass.
    part.disc = disc;
    layout->pieces.push_back(part);
    used += partRoom;
  }
  // In the list's order on each disc (parents first), disc by disc.
  std::stable_sort(layout->pieces.begin(), layout->pieces.end(),
                   [](const DiscPiece& a, const DiscPiece& b) { return a.disc < b.disc; });
  layout->discs = disc;
  if (layout->discs > 9999 || layout->pieces.size() > 9999 * 10) {
    *error = "the game needs " + std::to_string(layout->discs) + " discs";
    return false;
  }
  for (size_t n = 0; n < layout->pieces.size(); ++n) {
    char name[32];
    // Numbered after the sort, so the numbers rise from disc to disc. Four digits is the least
    // width, not a limit: piece 12345 becomes game\12345.
    snprintf(name, sizeof name, "game\\%04zu", n + 1);
    layout->pieces[n].discFolder = name;
  }
  return true;
}

std::vector<std::string> FileListTexts(const GameTree& tree, const DiscDescription& description,
                                       const DiscLayout& layout, std::vector<std::vector<std::string>>* lineKeys) {
  std::vector<std::string> lists;
  if (lineKeys) lineKeys->assign(description.options.size(), {});
  for (size_t o = 0; o < description.options.size(); ++o) {
    const DescribedOption& option = description.options[o];
    const std::string key = "option." + std::to_string(o) + ".";
    // Must be called once for each line put into the text, since a reader finds the key of a line
    // by its index.
    auto line = [&](const std::string& from) {
      if (lineKeys) (*lineKeys)[o].push_back(from);
    };
    line(key + "name");
    // Rounds up to whole megabytes: 1 byte gives 1, 1048577 bytes give 2, and nothing gives 0.
    long long megabytes = (layout.optionBytes[o] + kMegabyte - 1) / kMegabyte;
    std::string program = description.program;
    std::replace(program.begin(), program.end(), '/', '\\');
    std::string text = "\"" + option.name + "\", " + std::to_string(megabytes) + ", \"" + program + "\"\r\n";
    // Starting at 1 means no change line for files on the first disc. The pieces are sorted by
    // disc, so a later disc is asked for once, and discs without files for this option are
    // skipped.
    int disc = 1;
    for (const DiscPiece& piece : layout.pieces) {
      if (!(piece.options & (1u << o))) continue;
      if (piece.disc != disc) {
        disc = piece.disc;
        text += "change \"" + DiscName(description, disc) + "\", \"" + ProbeFileName(disc) + "\"\r\n";
        line("disc_name");
      }
      // The tree's top folder has an empty path, which gives an empty destination in quotes.
      std::string destination = tree.folders[piece.folder].path;
      std::replace(destination.begin(), destination.end(), '/', '\\');
      text += "\"" + piece.discFolder + "\" -> \"" + destination + "\"\r\n";
      line(key + "include");
    }
    for (const DescribedShortcut& s : option.shortcuts) {
      // The index comes from the element's address, so s must stay a reference into
      // option.shortcuts; a copy would give a meaningless number.
      line(key + "shortcut." + std::to_string(&s - &option.shortcuts[0]) + ".name");
      std::string target = s.target;
      std::replace(target.begin(), target.end(), '/', '\\');
      text += "shortcut \"" + s.name + "\", \"" + target + "\"\r\n";
    }
    lists.push_back(text);
  }
  return lists;
}
