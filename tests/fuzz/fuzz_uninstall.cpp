// The install-log reader followed by the uninstall (or, when the first
// input byte says so, a start's take-back of a run whose mark stands), over
// an in-memory tree that holds every path the log names, typed lines and
// all, and more outside the installation, with folder links (every folder
// whose name starts with "link"), the process killed at the write the second
// byte names and the same step then run again to its end: nothing outside
// the installation, its Start-menu shortcuts and folders and the folders
// made above it is deleted, nothing below a link, nothing at all when the log
// is refused; a log cut in the middle of a line never ends in success, and
// success means every file the log names is gone.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fuzz_oracle.h"
#include "install_log.h"
#include "install_record.h"
#include "install_run.h"
#include "install_settings.h"
#include "installer_state.h"
#include "menu_log_line.h"
#include "messages.h"
#include "report_fatal.h"
#include "uninstall.h"

namespace {

const char kGame[] = "C:\\Games\\Dexo\\";
const char kPrograms[] = "C:\\Menu\\Programs";

// Adds path (folded) with its parents; a file unless asFolder.
void AddWithParents(FakeFileSystem& files, const std::string& path, bool asFolder) {
  if (path.size() < 4 || path[1] != ':' || path[2] != '\\') return;
  for (size_t i = 3; i < path.size(); ++i) {
    if (IsLeadByte((unsigned char)path[i])) {
      ++i;
      continue;
    }
    if (path[i] == '\\') files.AddFolder(path.substr(0, i));
  }
  std::string key = FakeFileSystem::Key(path);
  if (asFolder)
    files.AddFolder(path);
  else if (!files.folders.count(key))
    files.AddFile(path, "x");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  size_t at = 0;
  for (const auto& line : part) {
    while (at < whole.size() && whole[at] != line) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

// Valid UTF-8 with a byte beyond ASCII: the reader may take it as such and
// rewrite its lines in Shift-JIS.
bool MayBeUtf8(const std::string& text) {
  bool beyond = false;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = (unsigned char)text[i];
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if (((unsigned char)text[i + k] & 0xC0) != 0x80) return false;
    beyond |= n > 1;
    i += n;
  }
  return beyond;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Below the installation folder; or a shortcut in a game menu folder of this
// maker and caption, under any Programs folder (another user's, one moved).
// A shortcut's name may hold what Windows would refuse or read as a
// separator: it was deleted, or not, as Windows took it at the installation.
bool MayDeleteFile(const std::string& key) {
  if (HasOnlyPlainParts(key) && IsAtOrBelow(key, "c:\\games\\dexo")) return true;
  return HasOnlyPlainParts(key, true) && EndsWith(key, ".lnk") && key.find("\\maker\\game\\") != std::string::npos;
}

// A folder a line names: below the installation folder, a game or maker
// menu folder, or one above the installation folder (not the drive's root).
bool MayRemoveNamedFolder(const std::string& key) {
  if (!HasOnlyPlainParts(key)) return false;
  return IsAtOrBelow(key, "c:\\games\\dexo") || EndsWith(key, "\\maker\\game") || EndsWith(key, "\\maker") ||
         key == "c:\\games";
}

bool IsLinkName(const std::string& key) {
  size_t slash = key.rfind('\\');
  return slash != std::string::npos && key.compare(slash + 1, 4, "link") == 0;
}

// key lies below one of the links (not at it), between key and the root it
// is checked from: the installation folder or a Start-menu line's Programs
// folder may itself be a link or lie below one (the user's own choice), and
// nothing at or above such a root is ever checked.
bool IsBelowLink(const std::string& key, const std::set<std::string>& links, const std::set<std::string>& roots) {
  for (const auto& l : links) {
    if (key.size() <= l.size() || !IsAtOrBelow(key, l)) continue;
    bool aboveRoot = false;
    for (const auto& r : roots) aboveRoot |= IsAtOrBelow(r, l) && IsAtOrBelow(key, r);
    if (!aboveRoot) return true;
  }
  return false;
}

// A name Windows refuses: no file stands there, whatever the tree says.
bool NamesNothing(const std::string& path) {
  for (size_t i = 2; i < path.size(); ++i) {
    unsigned char c = (unsigned char)path[i];
    if (IsLeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c < 0x20 || strchr("*?<>\"|:", c)) return true;
  }
  return false;
}

// An empty folder that no line names goes when it lies in the installation:
// its name came from the folder's listing, where Windows has no "." or "..".
bool MaySweep(const std::string& key) {
  return IsAtOrBelow(key, "c:\\games\\dexo") && HasOnlyPlainParts(key, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakePlatform platform;
  FakeFileSystem& files = platform.files;
  strcpy(BrandKeyPath, "software\\Dexo");
  strcpy(RecordKeyPath, "software\\Dexo\\Title");
  strcpy(InstallSettings.maker, "Maker");
  strcpy(InstallSettings.caption, "Game");
  WriteRecordValue(kPrograms, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs");
  WriteRecordValue(kGame, RecordKeyPath, "gamedir");
  for (const char* f : {"C:\\Games\\Dexo\\game.exe", "C:\\Games\\Dexo\\data\\a.dat", "C:\\Games\\Dexo2\\x",
                        "C:\\Users\\me\\letter.doc", "C:\\Menu\\Programs\\Maker\\Other\\o.lnk",
                        "C:\\Menu\\Programs\\Maker\\Game\\g.lnk", "C:\\Menu\\Programs\\Other\\x.lnk", "instlog.txt",
                        "C:\\Games\\Dexo\\link\\victim.txt", "C:\\Menu\\Programs\\Maker\\Game\\links\\v.lnk"})
    AddWithParents(files, f, false);
  // The step and the kill, then the log.
  const bool takeBack = size > 0 && (data[0] & 1);
  const int killAt = size > 1 ? (int)data[1] % 48 - 1 : -1;  // -1: no kill
  data += size > 2 ? 2 : size;
  size -= size > 2 ? 2 : size;
  // Every path the log names is there to be deleted; text mode ends the log
  // at a Ctrl-Z.
  std::string log((const char*)data, size);
  std::set<std::string> named;  // the folders of folder lines
  std::vector<std::string> namedFiles;  // the paths of file lines
  std::set<std::string> putBack;        // where a player's kept file goes back
  std::set<std::string> roots = {FakeFileSystem::Key(kGame)};  // where link checks start
  const size_t textEnd = log.find('\x1a');
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find('\n', start);
    if (end > textEnd) break;
    if (end == std::string::npos) break;
    std::string line = log.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    MenuLineParts parts;
    char path[kPathSize], kept[kPathSize];
    if (!line.empty() && (line[0] == ':' || line[0] == '^')) {
      AddWithParents(files, line.substr(1), true);
      named.insert(FakeFileSystem::Key(line.substr(1)));
    } else if (!line.empty() && line[0] == ';' && line.size() < kPathSize && ParseMenuLine(line.c_str() + 1, 0, &parts)) {
      AddWithParents(files, parts.gameMenu, true);
      roots.insert(FakeFileSystem::Key(parts.programs));
      named.insert(FakeFileSystem::Key(parts.gameMenu));
      named.insert(FakeFileSystem::Key(std::string(parts.programs) + "\\" + parts.maker));
    } else if (!line.empty() && line[0] == '*' && line.size() < kPathSize && ParseMenuLine(line.c_str() + 1, 1, &parts)) {
      AddWithParents(files, parts.path, false);
      roots.insert(FakeFileSystem::Key(parts.programs));
      namedFiles.push_back(parts.path);
    } else if (!line.empty() && line[0] == '!') {
      AddWithParents(files, line.substr(1), false);
      namedFiles.push_back(line.substr(1));
    } else if (!line.empty() && line[0] == '&' && line.size() < kPathSize && ParseKeptLine(line.c_str() + 1, path, kept)) {
      AddWithParents(files, kept, false);
      putBack.insert(FakeFileSystem::Key(path));
    } else if (line.empty() || !strchr(">?;*^!&{}", line[0])) {
      AddWithParents(files, line, false);
      namedFiles.push_back(line);
    }
    start = end + 1;
  }
  std::set<std::string> links;
  for (const auto& f : files.folders)
    if (IsLinkName(f)) links.insert(f);
  files.links = links;
  const std::string text = log.substr(0, textEnd == std::string::npos ? log.size() : textEnd);
  const bool cut = !text.empty() && text.back() != '\n';
  std::string logPath = std::string(kGame) + "instlog.txt";
  files.AddFile(logPath, log);
  // One file that is in use.
  files.undeletable.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\data\\a.dat"));
  const std::set<std::string> folders = files.folders;
  const std::map<std::string, std::string> before = files.files;

  // A take-back reads the same log as a run's, under way since its mark.
  if (takeBack) {
    strcpy(InstallSettings.title, "Title");
    WriteRecordValue(kGame, RecordKeyPath, "instrun");
  }
  auto step = [&] {
    if (!takeBack) return UninstallGame();
    platform.ui.answers = {kIdYes};
    return TakeBackInterruptedRun(0);
  };
  files.changesUntilKill = killAt;
  int result = 0;
  bool killed = false;
  size_t firstBoxes = 0;
  try {
    result = step();
    firstBoxes = platform.ui.shown.size();
  } catch (const FakeKill&) {
    killed = true;
    firstBoxes = platform.ui.shown.size();
    // What the process held goes with it; the next start does it all again.
    FreeLogLineTable();
    files.CloseAllStreams();
    files.changesUntilKill = -1;
    SetFatalCleanup(0);
    result = step();
  }
  files.changesUntilKill = -1;

  // Refused at the first step: nothing at all happens. (The step run again
  // after a kill may find the log gone, deleted by the first.)
  bool refused = false;
  for (size_t i = 0; i < firstBoxes; ++i) refused |= platform.ui.shown[i].text == kMsgLogCannotRead;
  for (const auto& f : folders) {
    if (files.folders.count(f)) continue;
    if (refused || !(named.count(f) ? MayRemoveNamedFolder(f) : MaySweep(f))) __builtin_trap();
    if (links.count(f) || IsBelowLink(f, links, roots)) __builtin_trap();
  }
  for (const auto& f : before) {
    if (files.files.count(f.first)) continue;
    if (refused || !MayDeleteFile(f.first) || IsBelowLink(f.first, links, roots)) __builtin_trap();
  }
  if (takeBack) {
    // The take-back's bound is the same; the mark goes once it is done.
    char mark[kPathSize];
    if (ReadRecordValue(mark, RecordKeyPath, "instrun", kPathSize)) __builtin_trap();
    return 0;
  }
  if (killed && result == 0 && !files.HasFile(logPath)) return 0;  // the road without a log is the disc's
  if (cut && (result != 0 || !files.HasFile(logPath))) __builtin_trap();
  if (result == 1) {
    for (const auto& f : namedFiles)
      if (!NamesNothing(f) && files.TestPath(f.c_str()) == kPathExists && !putBack.count(FakeFileSystem::Key(f)))
        __builtin_trap();
    char value[kPathSize];
    if (ReadRecordValue(value, RecordKeyPath, "gamedir", kPathSize)) __builtin_trap();
  }
  if (refused && (result != 0 || files.FileBytes(logPath) != log)) __builtin_trap();
  // A failed uninstall keeps lines of the log only, in their order, but for
  // the typed forms it gives an earlier installer's Start-menu lines and
  // folders above (left out here: they need not be the log's).
  if (!refused && result == 0 && !MayBeUtf8(text)) {
    std::vector<std::string> kept;
    for (const std::string& line : Lines(files.FileBytes(logPath)))
      if (line.empty() || !strchr(";*^", line[0])) kept.push_back(line);
    if (!IsSubsequence(kept, Lines(log))) __builtin_trap();
  }
  if (result == 1 && files.HasFile(logPath)) __builtin_trap();
  return 0;
}
