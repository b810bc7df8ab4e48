/*
 * Walks a folder on the host and turns it into a GameTree, checking each name against what Windows
 * can hold on the way. A folder's entries are sorted and checked first, then its subfolders are
 * read one by one, each with all that lies below it. Parents thus stand before their subfolders,
 * and the first fault ends the whole walk.
 */
#include "game_tree.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "check_world.h"
#include "shift_jis_text.h"
#include "windows_names.h"

namespace fs = std::filesystem;

namespace {

bool ReadFolder(const std::string& what, const fs::path& host, int index, GameTree* tree, std::string* error) {
  std::error_code failed;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(host, failed), end; !failed && it != end; it.increment(failed)) entries.push_back(*it);
  if (failed) {
    *error = host.u8string() + ": " + failed.message();
    return false;
  }
  // The host gives entries in no fixed order; sorting by UTF-8 bytes makes the tree the same each
  // time.
  std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename().u8string() < b.path().filename().u8string();
  });
  std::set<std::string> folded;
  std::vector<std::pair<fs::path, std::string>> subfolders;
  for (const fs::directory_entry& entry : entries) {
    std::string name = entry.path().filename().u8string();
    std::string shown = tree->folders[index].path.empty() ? name : tree->folders[index].path + "/" + name;
    std::string windows, why;
    if (!ShiftJisFromUtf8(name, &windows, &why)) {
      // Its place counted within the path shown, whose folders passed.
      ShiftJisFromUtf8(shown, &windows, &why);
      *error = what + "'s name \"" + shown + "\": " + why;
      return false;
    }
    std::string fault = WindowsNameFault(windows, true);
    if (!fault.empty()) {
      *error = what + "'s name \"" + shown + "\" cannot be a Windows name: " + fault;
      return false;
    }
    // The set holds the folded names of this folder only, so "Data" and "data" clash side by side
    // but not in different folders.
    if (!folded.insert(FoldedName(windows)).second) {
      *error = what + "'s name \"" + shown +
               "\" differs from another one in its folder only in case, as Windows does not tell names apart";
      return false;
    }
    // The status follows links, so a linked file is taken as a file, while a linked folder has to
    // be asked for separately.
    fs::file_status status = entry.status(failed);
    if (!failed && fs::is_directory(status) && entry.is_symlink(failed)) {
      *error = what + "'s folder \"" + shown + "\" is a symbolic link: give the folder itself";
      return false;
    } else if (!failed && fs::is_directory(status)) {
      subfolders.push_back({entry.path(), name});
    } else if (!failed && fs::is_regular_file(status)) {
      long long bytes = (long long)entry.file_size(failed);
      // Leaves the loop only; the check after it reports the failure.
      if (failed) break;
      tree->folders[index].files.push_back({name, entry.path().u8string(), bytes});
    } else {
      *error = what + "'s entry \"" + shown + "\" is " + (failed ? failed.message() : "neither a file nor a folder");
      return false;
    }
  }
  if (failed) {
    *error = host.u8string() + ": " + failed.message();
    return false;
  }
  for (const auto& sub : subfolders) {
    GameFolder folder;
    // This reference into tree->folders is used only before the push_back, which may move the
    // vector. The recursion gets an index for the same reason.
    const GameFolder& parent = tree->folders[index];
    folder.path = parent.path.empty() ? sub.second : parent.path + "/" + sub.second;
    std::string name, why;
    ShiftJisFromUtf8(sub.second, &name, &why);
    folder.windows = parent.windows.empty() ? name : parent.windows + "\\" + name;
    folder.parent = index;
    tree->folders.push_back(folder);
    if (!ReadFolder(what, sub.first, (int)tree->folders.size() - 1, tree, error)) return false;
  }
  return true;
}

}  // namespace

bool ReadGameTree(const std::string& folder, const std::string& what, GameTree* tree, std::string* error) {
  // Starts the tree anew with the top folder alone, whose empty paths make the names below it
  // relative.
  tree->folders.assign(1, GameFolder{"", "", -1, {}});
  std::error_code failed;
  if (!fs::is_directory(fs::u8path(folder), failed)) {
    *error = what + " folder " + folder + " does not exist or is not a folder";
    return false;
  }
  return ReadFolder(what, fs::u8path(folder), 0, tree, error);
}
