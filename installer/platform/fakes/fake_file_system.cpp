/*
 * Simulates a disk in maps and sets keyed by folded path. Each path is folded by Key before it is
 * looked up, so the entries of the fault sets must be folded too. Operations that alter files or
 * folders call Change first, so a simulated kill leaves the state from before them; Write alone
 * stores half its bytes and then throws. AddFile, AddFolder and Remove set the scene directly,
 * without faults or counting. Open streams hold a key, not the bytes, and look the file up again
 * at each read or write.
 */
#include "fake_file_system.h"

#include "code_page.h"

#include <stdio.h>
#include <string.h>

struct FileStream {
  std::string key;
  OpenMode mode;
  size_t position;
};

// Paths are Shift-JIS: a trail byte may be 0x5C or an ASCII letter, and is
// neither a separator nor folded.
static bool Lead(unsigned char c) { return ShiftJisCodePage()->IsLeadByte(c) != 0; }

// Position of the last separator from position from on, or npos.
static size_t LastSeparator(const std::string& path, size_t from = 0) {
  // A lead byte takes the byte behind it along, so a 0x5C there is not counted; a lead byte at the
  // very end is examined like a plain one.
  size_t last = std::string::npos;
  for (size_t i = from; i < path.size(); ++i) {
    if (Lead((unsigned char)path[i]) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (path[i] == '\\') last = i;
  }
  return last;
}

// Folds "C:\Data\" to "c:\data" but keeps "c:\" whole, as three characters are never shortened.
// The LastSeparator test keeps a final 0x5C that is really the trail byte of a double-byte
// character.
std::string FakeFileSystem::Key(const std::string& path) {
  std::string k = path;
  for (size_t i = 0; i < k.size(); ++i) {
    if (Lead((unsigned char)k[i])) {
      ++i;
      continue;
    }
    if (k[i] >= 'A' && k[i] <= 'Z') k[i] = (char)(k[i] - 'A' + 'a');
  }
  while (k.size() > 3 && k.back() == '\\' && LastSeparator(k) == k.size() - 1) k.pop_back();
  return k;
}

// Parent folders are neither required nor created; a test that opens files for writing below a
// folder must add that folder itself.
void FakeFileSystem::AddFile(const std::string& path, const std::string& bytes) {
  files[Key(path)] = bytes;
  names[Key(path)] = path;
}
void FakeFileSystem::AddFolder(const std::string& path) {
  folders.insert(Key(path));
  names[Key(path)] = path;
}
bool FakeFileSystem::HasFile(const std::string& path) const { return files.count(Key(path)) != 0; }
bool FakeFileSystem::HasFolder(const std::string& path) const { return folders.count(Key(path)) != 0; }
std::string FakeFileSystem::FileBytes(const std::string& path) const {
  auto it = files.find(Key(path));
  return it == files.end() ? std::string() : it->second;
}
void FakeFileSystem::Remove(const std::string& path) {
  files.erase(Key(path));
  folders.erase(Key(path));
}

// The inaccessible set is asked first, so it hides a file or folder that is there.
PathState FakeFileSystem::TestPath(const char* path) {
  std::string k = Key(path);
  if (inaccessible.count(k)) return kPathInaccessible;
  return files.count(k) || folders.count(k) ? kPathExists : kPathMissing;
}

FileStream* FakeFileSystem::Open(const char* path, OpenMode mode) {
  std::string k = Key(path);
  if (unopenable.count(k) || folders.count(k)) return 0;
  if (mode == kOpenRead || mode == kOpenReadLocked) {
    if (!files.count(k)) return 0;
  } else {
    if (readOnly.count(k)) return 0;
    // The folder must exist, as on Windows.
    size_t slash = LastSeparator(k);
    // For "c:\a\b" the slash is at 4 and "c:\a" must exist. For "c:\b" it is at 2, so a drive root
    // need not be listed in folders.
    if (slash != std::string::npos && slash > 2 && !folders.count(k.substr(0, slash))) return 0;
    // Counted before the file is emptied or created, so a kill here leaves the old contents.
    // Opening an existing file to append changes nothing and is not counted.
    if (mode == kOpenWrite || !files.count(k)) Change();
    if (mode == kOpenWrite || !files.count(k)) files[k] = std::string();
    if (!names.count(k)) names[k] = path;
  }
  ++open_;
  FileStream* stream = new FileStream{k, mode, mode == kOpenAppend ? files[k].size() : 0};
  streams_.insert(stream);
  return stream;
}

// Returns the bytes read, 0 at the end, or -1 at the injected fault. With 10 bytes stored, a fault
// at 4 and a request for 8, the first read gives 4 and the next -1.
int FakeFileSystem::Read(FileStream* stream, void* buffer, int size) {
  const std::string& bytes = files[stream->key];
  auto fault = readErrorAt.find(stream->key);
  size_t end = bytes.size();
  if (fault != readErrorAt.end() && (size_t)fault->second < end) {
    if (stream->position >= (size_t)fault->second) return -1;
    end = fault->second;
  }
  size_t n = end - stream->position < (size_t)size ? end - stream->position : (size_t)size;
  memcpy(buffer, bytes.data() + stream->position, n);
  stream->position += n;
  return (int)n;
}

// A full disk shows as a short count, not as an error: with 5 bytes of space a write of 8 stores 5
// and returns 5.
int FakeFileSystem::Write(FileStream* stream, const void* data, int size) {
  int n = size;
  if (diskSpace >= 0 && n > diskSpace) n = (int)diskSpace;
  // Tested here and not left to Change, because the first half must be stored before the throw: 4
  // of 8 bytes remain in the file.
  bool killed = changesUntilKill == 0;
  if (killed) n /= 2;  // the kill comes in the middle of the write
  if (diskSpace >= 0) diskSpace -= n;
  std::string& bytes = files[stream->key];
  // Appending goes to the current end, even if the file has grown since the stream was opened.
  if (stream->mode == kOpenAppend) stream->position = bytes.size();
  // Overwrites up to n bytes from the position and lengthens the file where they run past its end.
  bytes.replace(stream->position, n, (const char*)data, n);
  stream->position += n;
  if (killed) throw FakeKill();
  Change();
  return n;
}

// With changesUntilKill at 2, two changes pass and the third throws. The count then stays at 0, so
// later changes throw as well.
void FakeFileSystem::Change() {
  if (changesUntilKill < 0) return;
  if (changesUntilKill == 0) throw FakeKill();
  --changesUntilKill;
}

int FakeFileSystem::FlushToDisk(FileStream*) { return 1; }

// Takes files only, and refuses a target that already exists as a file or folder.
int FakeFileSystem::RenameFile(const char* from, const char* to) {
  std::string f = Key(from), t = Key(to);
  if (!files.count(f) || files.count(t) || folders.count(t) || unrenamable.count(f) || unrenamable.count(t)) return 0;
  size_t slash = LastSeparator(t);
  if (slash != std::string::npos && slash > 2 && !folders.count(t.substr(0, slash))) return 0;
  Change();
  files[t] = files[f];
  names[t] = to;
  files.erase(f);
  return 1;
}

int FakeFileSystem::RenameFileOver(const char* from, const char* to) {
  std::string f = Key(from), t = Key(to);
  if (windows98 || !files.count(f) || folders.count(t) || readOnly.count(t) || heldOpen.count(t) ||
      unrenamable.count(f) || unrenamable.count(t))
    return 0;
  size_t slash = LastSeparator(t);
  if (slash != std::string::npos && slash > 2 && !folders.count(t.substr(0, slash))) return 0;
  Change();
  files[t] = files[f];
  // A target that already has a recorded spelling keeps it, so listings go on showing the old
  // capitals.
  if (!names.count(t)) names[t] = to;
  files.erase(f);
  return 1;
}

int FakeFileSystem::IsReparsePoint(const char* path) { return links.count(Key(path)) != 0; }

void FakeFileSystem::Close(FileStream* stream) {
  // One that CloseAllStreams closed already, as _fcloseall leaves it to an owner's destructor.
  if (!streams_.erase(stream)) return;
  --open_;
  delete stream;
}

void FakeFileSystem::CloseAllStreams() {
  for (FileStream* s : streams_) delete s;
  open_ -= (int)streams_.size();
  streams_.clear();
}

int FakeFileSystem::DeleteFile(const char* path) {
  std::string k = Key(path);
  if (!files.count(k) || undeletable.count(k) || readOnly.count(k) || heldOpen.count(k)) return 0;
  Change();
  // The size must be added before the erase below; afterwards it would be gone.
  if (deleteFreesSpace && diskSpace >= 0) diskSpace += (long long)files[k].size();
  files.erase(k);
  return 1;
}

int FakeFileSystem::RemoveFolder(const char* path) {
  std::string k = Key(path);
  // A read-only folder cannot be removed either, as on Windows.
  if (!folders.count(k) || undeletable.count(k) || readOnly.count(k)) return 0;
  // The added backslash keeps a sibling out: "c:\ab" does not count as something inside "c:\a".
  std::string prefix = k + "\\";
  for (auto& f : files)
    if (f.first.compare(0, prefix.size(), prefix) == 0) return 0;
  for (auto& f : folders)
    if (f.compare(0, prefix.size(), prefix) == 0) return 0;
  Change();
  folders.erase(k);
  links.erase(k);
  return 1;
}

int FakeFileSystem::FileLength(const char* path, long* length) {
  std::string k = Key(path);
  if (!files.count(k) || unopenable.count(k)) return 0;
  *length = (long)files[k].size();
  return 1;
}

// A snapshot taken by FindFirst; files deleted during the listing are still returned by FindNext.
struct FolderSearch {
  std::vector<FoundEntry> entries;
  size_t next;
};

static FoundEntry Entry(const std::string& name, int isFolder, int isLink = 0) {
  FoundEntry e;
  snprintf(e.name, sizeof e.name, "%s", name.c_str());
  e.isFolder = isFolder;
  e.isLink = isLink;
  return e;
}

FolderSearch* FakeFileSystem::FindFirst(const char* pattern, FoundEntry* entry) {
  // Only the "<folder>\\*.*" form is needed.
  std::string p = pattern;
  if (p.size() < 4 || p.compare(p.size() - 4, 4, "\\*.*") != 0) return 0;
  std::string folder = Key(p.substr(0, p.size() - 4));
  if (!folders.count(folder)) return 0;
  FolderSearch* s = new FolderSearch{{}, 0};
  s->entries.push_back(Entry(".", 1));
  s->entries.push_back(Entry("..", 1));
  // The key of a drive root already ends in a backslash, so a second one would match nothing.
  std::string prefix = folder.size() == 3 ? folder : folder + "\\";
  std::vector<std::string> children;
  for (auto& f : files)
    if (f.first.compare(0, prefix.size(), prefix) == 0 && LastSeparator(f.first, prefix.size()) == std::string::npos)
      children.push_back(f.first);
  for (auto& f : folders)
    if (f.size() > prefix.size() && f.compare(0, prefix.size(), prefix) == 0 &&
        LastSeparator(f, prefix.size()) == std::string::npos)
      children.push_back(f);
  // Replaces the children found above with the test's own list, which is not checked against files
  // or folders.
  auto order = listingOrder.find(folder);
  if (order != listingOrder.end()) {
    children.clear();
    for (auto& n : order->second) children.push_back(prefix + n);
  }
  for (auto& c : children) {
    std::string shown = names.count(c) ? names[c] : c;
    size_t slash = LastSeparator(shown);
    s->entries.push_back(Entry(shown.substr(slash + 1), folders.count(c) ? 1 : 0, links.count(c) ? 1 : 0));
  }
  // Counted only once the search is certain to succeed; each one needs a FindClose to bring the
  // count back.
  ++searches_;
  *entry = s->entries[s->next++];
  return s;
}

int FakeFileSystem::FindNext(FolderSearch* search, FoundEntry* entry) {
  if (search->next >= search->entries.size()) return 0;
  *entry = search->entries[search->next++];
  return 1;
}

void FakeFileSystem::FindClose(FolderSearch* search) {
  --searches_;
  delete search;
}

int FakeFileSystem::CreateFolder(const char* path) {
  std::string k = Key(path);
  if (failCreateFolder || folders.count(k) || files.count(k)) return 0;
  size_t slash = LastSeparator(k);
  if (slash != std::string::npos && slash > 2 && !folders.count(k.substr(0, slash))) return 0;
  // Looks at the immediate parent alone; an unwritable folder further up does not refuse.
  if (slash != std::string::npos && unwritable.count(k.substr(0, slash))) return 0;
  Change();
  AddFolder(path);
  return 1;
}

int FakeFileSystem::SetNormalAttributes(const char* path) {
  std::string k = Key(path);
  if (!files.count(k) && !folders.count(k)) return 0;
  readOnly.erase(k);
  return 1;
}

int FakeFileSystem::CopyFileNew(const char* from, const char* to) {
  std::string t = Key(to);
  size_t slash = LastSeparator(t);
  if (files.count(t) || folders.count(t) || (slash != std::string::npos && unwritable.count(t.substr(0, slash))))
    return 0;
  // The remaining checks and the counted change are left to CopyFileOver, now that the target is
  // known to be new.
  return CopyFileOver(from, to);
}

// Counts as a single change made before the copy, so a kill never leaves half a target. It takes
// nothing from diskSpace.
int FakeFileSystem::CopyFileOver(const char* from, const char* to) {
  std::string f = Key(from), t = Key(to);
  if (!files.count(f) || readOnly.count(t) || heldOpen.count(t)) return 0;
  size_t slash = LastSeparator(t);
  if (slash != std::string::npos && slash > 2 && !folders.count(t.substr(0, slash))) return 0;
  Change();
  files[t] = files[f];
  if (!names.count(t)) names[t] = to;
  return 1;
}
