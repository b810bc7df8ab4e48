/*
 * Answers the installer's file, registry, message box, shortcut and copy calls from a disc folder
 * and from maps in memory. Install points the platform interfaces at one CheckWorld; from then on
 * Locate sorts a path to the disc in the drive, found through cached listings, or to installed_,
 * which stands for drive C:. What is made is noted in plan_ and told to the observer on the way.
 * Changing the disc takes two calls that share probeDue_: MessageBox sets it at the disc prompt,
 * and the next TestPath clears it and moves disc_. Run sets copying_ around a copy, which is how
 * Open tells a copied file from one written otherwise.
 */
#include "check_world.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "code_page.h"
#include "messages.h"

namespace {

const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// What a FileStream handed out by Open really points to. It has three forms: host set is a disc
// file being read; host 0 with counted >= 0 is a disc file being measured; host 0 with counted -1
// is a file on C:, found by key. Read and Write choose by these fields, so each new stream must
// set all four.
struct CheckStream {
  FILE* host;
  std::string key;  // the file on C: written to, when host is 0
  bool append;
  long long counted;  // >= 0: a disc file measured, not read; the bytes still to come
};

// A snapshot of the names taken by FindFirst; next is the index of the entry FindNext gives out.
// The caller holds it until FindClose deletes it.
struct CheckSearch {
  std::vector<FoundEntry> entries;
  size_t next;
};

class NoProgress : public ProgressSink {
 public:
  // The window's own boxes (a file that cannot be opened) have an owner;
  // the fatal box has none.
  WindowHandle Window() override { return (WindowHandle)1; }
  void ShowPaths(const char*) override {}
  void SetPosition(int) override {}
  void Repaint() override {}
};

// A name longer than the field is cut to fit, and the result still ends in a zero.
void CopyName(const std::string& name, int isFolder, FoundEntry* entry) {
  snprintf(entry->name, sizeof entry->name, "%s", name.c_str());
  entry->isFolder = isFolder;
}

// The separator goes between parts, not at the ends: {"A", "B"} with a backslash gives A\B, and an
// empty list gives "".
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string s;
  for (size_t i = 0; i < parts.size(); ++i) s += (i ? separator : "") + parts[i];
  return s;
}

}  // namespace

std::string FoldedName(const std::string& name) {
  std::string folded = name;
  for (size_t i = 0; i < folded.size();) {
    int n = CharacterLength(folded.c_str() + i);
    // The second byte of a double-byte character can have the value of a letter from a to z.
    // Changing it would turn the character into another one, so a byte is folded only when it is a
    // whole character.
    if (n == 1 && folded[i] >= 'a' && folded[i] <= 'z') folded[i] = (char)(folded[i] - 'a' + 'A');
    i += n;
  }
  return folded;
}

std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i < path.size();) {
    int n = CharacterLength(path.c_str() + i);
    // The second byte of a double-byte character can be 5C, the backslash, as in 表 (95 5C).
    // Testing the length first keeps such a name in one piece.
    if (n == 1 && path[i] == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      // append stops at the end of the path, so a lead byte with nothing behind it is taken alone,
      // and the loop then ends.
      part.append(path, i, n);
    }
    i += n;
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// A null source means the discs are read through HostDiscs(). The source and the observer are kept
// as bare pointers, so both must live as long as the world does.
CheckWorld::CheckWorld(const std::vector<std::string>& discs, const std::string& installerFolder,
                       const std::string& programs, const std::string& userPrograms, DiscSource* source,
                       CheckObserver* observer)
    : discs_(discs),
      installerFolder_(installerFolder),
      programs_(programs),
      userPrograms_(userPrograms),
      source_(source ? source : &HostDiscs()),
      observer_(observer) {
  NewInstallation();
}

void CheckWorld::Install() {
  UseFiles(this);
  UseSystem(this);
  UseUi(this);
  UseStore(this);
  UseLinks(this);
  UseProgressWindow(this);
}

// Enters a folder and the folders above it as already there, with no word to the plan or the
// observer. C:\WINDOWS gives the entries C: and C:\WINDOWS. The first two characters are cut off
// unread, so the path must begin with a drive and colon.
void CheckWorld::AddInstalledFolder(const std::string& path) {
  std::string key;
  std::vector<std::string> parts = PathParts(path.substr(2));
  std::string shown = "C:";
  key = "C:";
  installed_[key] = Installed{shown, true, false, 0, ""};
  for (const std::string& part : parts) {
    shown += "\\" + part;
    key += "\\" + FoldedName(part);
    installed_[key] = Installed{shown, true, false, 0, ""};
  }
}

// listings_ is kept, since it depends on the disc folders and not on an installation; so is the
// CountCopiesOnly setting. The maps must be emptied before the starting folders and the Programs
// value go in.
void CheckWorld::NewInstallation(bool standardUser) {
  standardUser_ = standardUser;
  disc_ = 0;
  probeDue_ = false;
  listedForCopy_.clear();
  installed_.clear();
  keys_.clear();
  keyNames_.clear();
  plan_ = Plan();
  AddInstalledFolder("C:\\WINDOWS");
  AddInstalledFolder("C:\\Program Files");
  AddInstalledFolder(programs_);
  AddInstalledFolder(userPrograms_.substr(0, userPrograms_.size() - 1));
  std::string value = programs_;
  // The closing zero is stored as part of the value, because QueryValue hands the bytes out as
  // they are and counts them: a path of 20 characters is reported as 21 bytes.
  keys_[FoldedName(kShellFoldersKey)]["PROGRAMS"] = std::string(value.c_str(), value.size() + 1);
}

// Sorts a path by its form and fills parts with its names from the root of its drive. With the
// installer in SETUP\, the path ..\A.TXT becomes SETUP, .., A.TXT and ends as A.TXT on the disc. A
// path with one leading backslash starts at the disc's root. A network path returns before parts
// is touched, so callers pass an empty list.
CheckWorld::Where CheckWorld::Locate(const std::string& path, std::vector<std::string>* parts) const {
  std::vector<std::string> raw;
  Where where;
  if (path.size() >= 2 && path[1] == ':') {
    char drive = path[0];
    where = drive == 'D' || drive == 'd' ? kOnDisc : drive == 'C' || drive == 'c' ? kOnDriveC : kNowhere;
    // What follows the colon is split from the root, so D:A and D:\A give the same parts.
    raw = PathParts(path.substr(2));
  } else if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    return kNowhere;
  } else if (!path.empty() && path[0] == '\\') {
    where = kOnDisc;
    raw = PathParts(path);
  } else {
    where = kOnDisc;
    raw = PathParts(installerFolder_ + path);
  }
  // Windows takes "." and ".." out of a path before it looks at the disc.
  parts->clear();
  for (const std::string& part : raw) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." at the root has nothing to take away and is dropped.
      if (!parts->empty()) parts->pop_back();
      continue;
    }
    parts->push_back(part);
  }
  return where;
}

std::string CheckWorld::Folded(const std::vector<std::string>& parts) {
  std::string key = "C:";
  for (const std::string& part : parts) key += "\\" + FoldedName(part);
  return key;
}

// The key begins with C: whatever the drive, so D:\A and C:\A give the same key. A caller for whom
// the drive matters has to look at where as well.
std::string CheckWorld::KeyOf(const std::string& path, Where* where) const {
  std::vector<std::string> parts;
  *where = Locate(path, &parts);
  return Folded(parts);
}

// Reads a host folder once and keeps the result for the life of the world. A failed listing is not
// kept, so it is tried again next time. The pointer returned stays good as more folders are added,
// because a std::map does not move its elements.
const CheckWorld::Listing* CheckWorld::ListingOf(const std::string& hostFolder) {
  auto found = listings_.find(hostFolder);
  if (found != listings_.end()) return &found->second;
  Listing listing;
  if (!source_->List(hostFolder, &listing.entries)) return 0;
  // The order a pressed disc lists its folders in: by name.
  std::stable_sort(listing.entries.begin(), listing.entries.end(), [](const HostEntry& a, const HostEntry& b) {
    return FoldedName(a.name) < FoldedName(b.name);
  });
  // The indexes are taken after the sort, or they would point to the wrong entries. emplace keeps
  // the first of two names that fold alike, such as Readme.txt and README.TXT, and the stable sort
  // leaves those in the source's order.
  for (size_t i = 0; i < listing.entries.size(); ++i) listing.byName.emplace(FoldedName(listing.entries[i].name), i);
  return &listings_.emplace(hostFolder, listing).first->second;
}

// Walks down from the disc's root one name at a time; no parts at all gives the root itself. On
// failure host and folder may hold values from partway down, so they count only when the result is
// true.
bool CheckWorld::ResolveOnDisc(int disc, const std::vector<std::string>& parts, std::string* host, bool* folder) {
  if (disc < 0 || disc >= (int)discs_.size()) return false;
  *host = discs_[disc];
  *folder = true;
  for (const std::string& part : parts) {
    // A file cannot have anything beneath it: A.TXT\B ends here.
    if (!*folder) return false;
    const Listing* listing = ListingOf(*host);
    if (!listing) return false;
    auto found = listing->byName.find(FoldedName(part));
    if (found == listing->byName.end()) return false;
    const HostEntry& entry = listing->entries[found->second];
    *host = source_->Join(*host, entry.host);
    *folder = entry.folder;
  }
  return true;
}

bool CheckWorld::DiscPath(const std::string& path, std::string* host, bool* folder) {
  std::vector<std::string> parts;
  if (Locate(path, &parts) != kOnDisc) return false;
  return ResolveOnDisc(disc_, parts, host, folder);
}

PathState CheckWorld::TestPath(const char* path) {
  std::vector<std::string> parts;
  Where where = Locate(path, &parts);
  std::string host;
  bool folder;
  if (probeDue_) {
    // The first test after the disc prompt's OK is the probe: the disc goes
    // out, the next one goes in. The list goes on whatever the probe found,
    // so the statements behind it are checked too.
    probeDue_ = false;
    // This has to be asked before disc_ moves, since it is about the disc being taken out.
    bool onCurrent = where == kOnDisc && ResolveOnDisc(disc_, parts, &host, &folder);
    // The disc put in is the next one that holds the probe file (a list may
    // pass over a disc it needs nothing from), else simply the next one.
    int next = disc_ + 1;
    // With three discs, disc_ at 0 and the probe file only on the third, d = 1 fails and d = 2
    // sets next to 2. If no later disc has it, next stays 1. MessageBox sets probeDue_ only when a
    // further disc exists, so disc_ stays a valid index.
    for (int d = disc_ + 1; where == kOnDisc && d < (int)discs_.size(); ++d) {
      if (ResolveOnDisc(d, parts, &host, &folder)) {
        next = d;
        break;
      }
    }
    disc_ = next;
    bool onNext = where == kOnDisc && ResolveOnDisc(disc_, parts, &host, &folder);
    observer_->Probe(path, onCurrent, onNext, disc_);
    return kPathExists;
  }
  if (where == kOnDisc) return ResolveOnDisc(disc_, parts, &host, &folder) ? kPathExists : kPathMissing;
  if (where == kOnDriveC) {
    // Noted even when the path is missing, because FindFirst reports it as the destination of the
    // folder being listed.
    lastLookedFor_ = path;
    return installed_.count(Folded(parts)) ? kPathExists : kPathMissing;
  }
  return kPathMissing;
}

FileStream* CheckWorld::Open(const char* path, OpenMode mode) {
  std::vector<std::string> parts;
  Where where = Locate(path, &parts);
  if (where == kOnDisc) {
    std::string host;
    bool folder;
    bool reading = mode == kOpenRead || mode == kOpenReadLocked;
    // The disc can only be read, and a folder cannot be opened as a file.
    if (!reading || !ResolveOnDisc(disc_, parts, &host, &folder) || folder) return 0;
    // Both flags are needed: files opened outside a copy are still read for their contents. A
    // negative size counts as a failure to open.
    if (countOnly_ && copying_) {
      long long length = source_->Size(host);
      return length < 0 ? 0 : (FileStream*)new CheckStream{0, "", false, length};
    }
    FILE* f = source_->Open(host);
    if (!f) return 0;
    // A bare name, with no backslash or colon, lies in the installer's own folder; that is what
    // marks it as a control file here.
    if (strchr(path, '\\') == 0 && strchr(path, ':') == 0) observer_->ControlFileOpened(path);
    return (FileStream*)new CheckStream{f, "", false, -1};
  }
  // Files on C: can be written but not read back, as most of them have just a byte count. Empty
  // parts mean the drive's root.
  if (where != kOnDriveC || mode == kOpenRead || mode == kOpenReadLocked || parts.empty()) return 0;
  std::string key = Folded(parts);
  std::vector<std::string> parentParts(parts.begin(), parts.end() - 1);
  auto parent = installed_.find(Folded(parentParts));
  // Opening a file does not make its folder; the parent must already be in installed_.
  if (parent == installed_.end() || !parent->second.folder) return 0;
  auto existing = installed_.find(key);
  if (existing != installed_.end() && existing->second.folder) return 0;
  if (existing == installed_.end()) {
    existing = installed_.emplace(key, Installed{"C:\\" + Joined(parts, "\\"), false, false, 0, ""}).first;
  } else if (mode == kOpenWrite && existing->second.copied && copying_) {
    // The entry keeps the name it was first written under, so the observer gets that one and the
    // new one. This is told only when both writes came from Run.
    observer_->FileWrittenAgain(existing->second.path, "C:\\" + Joined(parts, "\\"));
  }
  // Writing starts the file afresh, while appending keeps its bytes and text. A copied file
  // written again outside Run loses its copied mark and drops out of CopiedBytes.
  if (mode == kOpenWrite) {
    existing->second.bytes = 0;
    existing->second.content.clear();
    existing->second.copied = copying_;
  }
  return (FileStream*)new CheckStream{0, key, mode == kOpenAppend, -1};
}

int CheckWorld::Read(FileStream* stream, void* buffer, int size) {
  CheckStream* s = (CheckStream*)stream;
  // A measured file only counts down and leaves the buffer as it was. 100000 bytes asked for 65536
  // at a time give 65536, then 34464, then 0 for the end.
  if (s->counted >= 0) {
    int n = s->counted < size ? (int)s->counted : size;
    s->counted -= n;
    return n;
  }
  if (!s->host) return -1;
  size_t n = fread(buffer, 1, size, s->host);
  // fread gives 0 both at the end and on an error; ferror tells them apart.
  if (n == 0 && ferror(s->host)) return -1;
  return (int)n;
}

int CheckWorld::Write(FileStream* stream, const void* data, int size) {
  CheckStream* s = (CheckStream*)stream;
  // Nothing is written to a disc file, read or measured; the result 0 tells the caller so.
  if (s->host || s->counted >= 0) return 0;
  Installed& file = installed_[s->key];
  file.bytes += size;
  // Only the log is kept whole; a copied file's bytes are counted.
  if (s->append) file.content.append((const char*)data, size);
  return size;
}

void CheckWorld::Close(FileStream* stream) {
  CheckStream* s = (CheckStream*)stream;
  if (s->host) fclose(s->host);
  delete s;
}

int CheckWorld::CreateFolder(const char* path) {
  std::vector<std::string> parts;
  if (Locate(path, &parts) != kOnDriveC || parts.empty()) return 0;
  std::string key = Folded(parts);
  std::vector<std::string> parentParts(parts.begin(), parts.end() - 1);
  auto parent = installed_.find(Folded(parentParts));
  // As on Windows, a folder that exists already is a failure, and so is a missing parent: folders
  // are made one level at a time.
  if (installed_.count(key) || parent == installed_.end() || !parent->second.folder) return 0;
  // A standard user may not make anything in Program Files.
  static const std::string kProgramFiles = FoldedName("C:\\Program Files\\");
  if (standardUser_ && key.compare(0, kProgramFiles.size(), kProgramFiles) == 0) return 0;
  std::string shown = "C:\\" + Joined(parts, "\\");
  installed_[key] = Installed{shown, true, false, 0, ""};
  // The plan lists folders with a closing backslash, and RemoveFolder looks them up in that form.
  plan_.folders.push_back(shown + "\\");
  observer_->FolderCreated(shown);
  return 1;
}

// The installer removes only the folders it made for a moment (the probe of
// whether it may write a folder): they leave no trace in the plan.
int CheckWorld::RemoveFolder(const char* path) {
  std::vector<std::string> parts;
  if (Locate(path, &parts) != kOnDriveC || parts.empty()) return 0;
  std::string key = Folded(parts);
  auto found = installed_.find(key);
  if (found == installed_.end() || !found->second.folder) return 0;
  auto inside = installed_.lower_bound(key + "\\");
  if (inside != installed_.end() && inside->first.compare(0, key.size() + 1, key + "\\") == 0) return 0;
  // Built before the erase, which makes found invalid.
  std::string shown = found->second.path + "\\";
  installed_.erase(found);
  auto listed = std::find(plan_.folders.begin(), plan_.folders.end(), shown);
  if (listed != plan_.folders.end()) plan_.folders.erase(listed);
  return 1;
}

// Gives the length without the closing zero, or 0 when the user is no standard user or the buffer
// is too small; a path of 20 characters needs a size of 21.
int CheckWorld::GetUserProgramsFolder(char* out, int size) {
  if (!standardUser_ || (int)userPrograms_.size() >= size) return 0;
  memcpy(out, userPrograms_.c_str(), userPrograms_.size() + 1);
  return (int)userPrograms_.size();
}

// Through the world's own streams, so the copy lies on drive C: as any
// written file. The installer's own program, which a disc being checked
// need not hold yet, stands in as an empty file.
int CheckWorld::CopyFileOver(const char* from, const char* to) {
  FileStream* in = Open(from, kOpenRead);
  if (!in && InstallerPath("installer.exe") != from) return 0;
  // This runs outside Run, so the file is not marked as copied and CopiedBytes leaves it out.
  FileStream* out = Open(to, kOpenWrite);
  if (!out) {
    if (in) Close(in);
    return 0;
  }
  int copied = 1, n = 0;
  static char buffer[65536];
  // Without an input, n stays 0 and the loop is skipped, which leaves the empty file and a result
  // of 1.
  while (in && (n = Read(in, buffer, sizeof buffer)) > 0)
    if (Write(out, buffer, n) != n) {
      copied = 0;
      break;
    }
  // n is below 0 only after a failed read; a failed write leaves the loop with n above 0.
  if (n < 0) copied = 0;
  Close(out);
  if (in) Close(in);
  return copied;
}

// A file written under a temporary name takes its own (the uninstaller's files).
int CheckWorld::RenameFileOver(const char* from, const char* to) {
  Where fromWhere, toWhere;
  std::string fromKey = KeyOf(from, &fromWhere), toKey = KeyOf(to, &toWhere);
  auto file = installed_.find(fromKey);
  if (fromWhere != kOnDriveC || toWhere != kOnDriveC || file == installed_.end() || file->second.folder) return 0;
  // Taken as a copy because the old entry goes before the new one is set. That order also lets a
  // file be renamed to itself in other letter case.
  Installed moved = file->second;
  moved.path = to;
  installed_.erase(file);
  installed_[toKey] = moved;
  return 1;
}

int CheckWorld::RenameFile(const char* from, const char* to) {
  Where where;
  // Anything already at the new name, a folder included, refuses the rename. The drives are left
  // for RenameFileOver to test.
  if (installed_.count(KeyOf(to, &where))) return 0;
  return RenameFileOver(from, to);
}

int CheckWorld::SetNormalAttributes(const char* path) {
  Where where;
  std::string key = KeyOf(path, &where);
  return where == kOnDriveC && installed_.count(key);
}

int CheckWorld::FileLength(const char* path, long* length) {
  std::vector<std::string> parts;
  Where where = Locate(path, &parts);
  if (where == kOnDriveC) {
    auto found = installed_.find(Folded(parts));
    if (found == installed_.end() || found->second.folder) return 0;
    *length = (long)found->second.bytes;
    return 1;
  }
  std::string host;
  bool folder;
  if (where != kOnDisc || !ResolveOnDisc(disc_, parts, &host, &folder) || folder) return 0;
  // Unlike Open, this does not ask for copying_: a length needs none of the file's bytes.
  if (countOnly_) {
    long long size = source_->Size(host);
    *length = (long)size;
    return size >= 0;
  }
  FILE* f = source_->Open(host);
  if (!f) return 0;
  fseek(f, 0, SEEK_END);
  *length = ftell(f);
  fclose(f);
  return 1;
}

FolderSearch* CheckWorld::FindFirst(const char* pattern, FoundEntry* entry) {
  std::string folderPath = pattern;
  if (folderPath.size() < 3 || folderPath.compare(folderPath.size() - 3, 3, "*.*") != 0) return 0;
  folderPath.resize(folderPath.size() - 3);
  std::vector<std::string> parts;
  if (Locate(folderPath, &parts) != kOnDisc) return 0;
  std::string host;
  bool folder;
  if (!ResolveOnDisc(disc_, parts, &host, &folder) || !folder) return 0;
  const Listing* listing = ListingOf(host);
  if (!listing) return 0;
  CheckSearch* search = new CheckSearch{{}, 0};
  FoundEntry e;
  // A folder's listing begins with its two dot entries; a drive's root has none.
  if (!parts.empty()) {
    CopyName(".", 1, &e);
    search->entries.push_back(e);
    CopyName("..", 1, &e);
    search->entries.push_back(e);
  }
  for (const HostEntry& h : listing->entries) {
    CopyName(h.name, h.folder, &e);
    search->entries.push_back(e);
  }
  // The disc's number is part of the name, so DATA on the first two discs is told twice, as
  // 0:C:\DATA and 1:C:\DATA.
  std::string once = std::to_string(disc_) + ":" + Folded(parts);
  if (!listedForCopy_[once]) {
    listedForCopy_[once] = true;
    observer_->FolderListed(folderPath, listing->entries, lastLookedFor_);
  }
  // This happens only for an empty root, as other folders have their dot entries.
  if (search->entries.empty()) {
    delete search;
    return 0;
  }
  *entry = search->entries[0];
  // Entry 0 has been given out already.
  search->next = 1;
  return (FolderSearch*)search;
}

int CheckWorld::FindNext(FolderSearch* search, FoundEntry* entry) {
  CheckSearch* s = (CheckSearch*)search;
  if (s->next >= s->entries.size()) return 0;
  *entry = s->entries[s->next++];
  return 1;
}

void CheckWorld::FindClose(FolderSearch* search) { delete (CheckSearch*)search; }

static int CopyOut(const std::string& s, char* out, int size) {
  // The closing zero needs room too: C:\WINDOWS has 10 characters and needs a size of 11. The
  // result 0 means it did not fit.
  if ((int)s.size() >= size) return 0;
  memcpy(out, s.c_str(), s.size() + 1);
  return (int)s.size();
}

int CheckWorld::GetModulePath(char* out, int size) { return CopyOut(InstallerPath("installer.exe"), out, size); }
int CheckWorld::GetWindowsFolder(char* out, int size) { return CopyOut("C:\\WINDOWS", out, size); }

// Boxes are told apart by title, and the order of the tests counts. An error box that has an owner
// is not fatal and goes on to the tests below.
int CheckWorld::MessageBox(WindowHandle owner, const char* text, const char* title, unsigned type) {
  if (strcmp(title, kTitleError) == 0 && owner == 0) {
    observer_->FatalBox(text);
    return kIdOk;
  }
  if (strcmp(title, kTitleInstallError) == 0) {
    observer_->ErrorBox(text);
    return kIdOk;
  }
  if (strcmp(title, kTitleCreateFolderConfirm) == 0 || strcmp(title, kTitleFolderConfirm) == 0) return kIdYes;
  if (strcmp(title, kTitleChangeDisc) == 0) {
    // With two discs, disc_ 0 passes (1 < 2) and the prompt gets OK; disc_ 1 fails (2 < 2) and
    // gets Cancel. The disc itself changes later, in TestPath.
    if (disc_ + 1 < (int)discs_.size()) {
      probeDue_ = true;
      plan_.prompts.push_back(text);
      return kIdOk;
    }
    observer_->NoNextDisc(text);
    return kIdCancel;
  }
  if (strcmp(title, kTitleBreakOffConfirm) == 0) return kIdYes;
  observer_->OtherBox(text, title);
  // A question not known here is answered with No.
  return type == kMbYesNo ? kIdNo : kIdOk;
}

// The registry: keys by folded path, values by folded name, handles are
// indexes into keyNames_ (the root is kStoreCurrentUser).
static std::string KeyPathOf(const std::vector<std::string>& names, StoreKey key) {
  if (key == kStoreCurrentUser) return "";
  // Handle 1 stands for keyNames_[0]. CloseKey frees nothing, so a handle holds until
  // NewInstallation empties the list; an unknown one gives "", like the root.
  size_t i = (size_t)(uintptr_t)key - 1;
  return i < names.size() ? names[i] : "";
}

// A null or empty path opens the key itself again under a new handle. Keys exist by whole path
// only: after A\B is created, opening A still fails. The root passes without being in keys_.
int CheckWorld::OpenKey(StoreKey key, const char* path, StoreKey* opened) {
  std::string base = KeyPathOf(keyNames_, key);
  std::string full = path && *path ? FoldedName(base.empty() ? path : base + "\\" + path) : base;
  if (!full.empty() && !keys_.count(full)) return 0;
  keyNames_.push_back(full);
  *opened = (StoreKey)(uintptr_t)keyNames_.size();
  return 1;
}

int CheckWorld::CreateKey(StoreKey key, const char* path, StoreKey* opened) {
  std::string base = KeyPathOf(keyNames_, key);
  std::string full = FoldedName(base.empty() ? path : base + "\\" + path);
  // Makes the key when it is missing and leaves the values of an existing one alone.
  keys_[full];
  return OpenKey(kStoreCurrentUser, full.c_str(), opened);
}

int CheckWorld::QueryValue(StoreKey key, const char* name, void* buffer, unsigned* size) {
  auto k = keys_.find(KeyPathOf(keyNames_, key));
  if (k == keys_.end()) return 0;
  auto v = k->second.find(FoldedName(name));
  if (v == k->second.end()) return 0;
  // size is the buffer's room on the way in and the value's length on the way out. It is set
  // before the room is tested, so a caller with 10 bytes for a value of 21 gets 0 and learns the
  // 21.
  unsigned room = *size;
  *size = (unsigned)v->second.size();
  if (v->second.size() > room) return 0;
  memcpy(buffer, v->second.data(), v->second.size());
  return 1;
}

// The plan lists what the installation leaves: a value it deletes again (the
// mark of its run) is no part of the record.
int CheckWorld::DeleteValue(StoreKey key, const char* name) {
  auto k = keys_.find(KeyPathOf(keyNames_, key));
  if (k == keys_.end() || !k->second.erase(FoldedName(name))) return 0;
  std::string folded = FoldedName(name);
  // Going backwards keeps an erase from shifting entries not yet looked at. The record holds no
  // key paths, so entries are matched by name alone.
  for (size_t i = plan_.record.size(); i-- > 0;)
    if (FoldedName(plan_.record[i].first) == folded) plan_.record.erase(plan_.record.begin() + i);
  return 1;
}

int CheckWorld::SetValue(StoreKey key, const char* name, unsigned type, const void* data, unsigned size) {
  std::string path = KeyPathOf(keyNames_, key);
  if (!keys_.count(path)) return 0;
  // The value is kept byte for byte, with zeros inside it; the plan's text below ends at the first
  // zero. Writing a value twice puts two pairs in the plan.
  std::string value((const char*)data, size);
  keys_[path][FoldedName(name)] = value;
  // The installed-programs entry is not the record the plan lists.
  static const std::string kEntries = FoldedName("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
  if (type == kStoreText && path.compare(0, kEntries.size(), kEntries) != 0)
    plan_.record.emplace_back(name, std::string(value.c_str()));
  return 1;
}

int CheckWorld::CreateShortcut(const char* path, const char* target, const char* workingFolder) {
  // Listed and reported before the file is tried, so the plan has the shortcut even when its
  // folder is missing and the result is 0.
  plan_.shortcuts.push_back(PlanShortcut{path, target, workingFolder});
  observer_->ShortcutMade(path);
  // The link object saves its file where its folder exists.
  FileStream* file = Open(path, kOpenWrite);
  if (!file) return 0;
  Close(file);
  return 1;
}

int CheckWorld::Run(const CopyRequest& request) {
  NoProgress progress;
  // While this is set, Open marks files on C: as copied and, under CountCopiesOnly, measures disc
  // files instead of reading them.
  copying_ = true;
  int copied = CopyRequestedFile(progress, request);
  copying_ = false;
  if (!copied) {
    observer_->CopyNotStarted(request.source);
    return 0;
  }
  Where where;
  // Looked up after the copy, when the byte count is complete. disc_ counts from 0 and the plan
  // from 1, hence the + 1 below.
  auto file = installed_.find(KeyOf(request.destination, &where));
  plan_.files.push_back(
      PlanFile{request.destination, file == installed_.end() ? 0 : file->second.bytes, request.source, disc_ + 1});
  return 1;
}

std::vector<std::string> CheckWorld::LogLines(const std::string& logPath) const {
  std::vector<std::string> lines;
  Where where;
  auto log = installed_.find(KeyOf(logPath, &where));
  if (log == installed_.end()) return lines;
  const std::string& text = log->second.content;
  size_t start = 0;
  // A line counts once its line end is there: a log of "a", a line end and "b" gives just "a". No
  // log gives an empty list.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

bool CheckWorld::InstalledExists(const std::string& path) const {
  std::vector<std::string> parts;
  if (Locate(path, &parts) != kOnDriveC) return false;
  return installed_.count(Folded(parts)) != 0;
}

// A file copied twice is one entry and counts once, with the bytes of its last copy.
long long CheckWorld::CopiedBytes() const {
  long long total = 0;
  for (const auto& entry : installed_)
    if (entry.second.copied) total += entry.second.bytes;
  return total;
}
