/*
 * Keeps a tree of keys as one flat map from folded full path to values, so a key's parent and
 * children are found only by comparing path text. Calls that take a key go through Resolve, which
 * turns an open handle and a relative path into such a full path. A handle holds just a path, so
 * it stays open when its key is deleted, and Data then finds nothing. Open handles sit in a set,
 * which lets stale ones be refused and bad closes counted.
 */
#include "fake_store.h"

#include "code_page.h"

#include <string.h>

#include <vector>

static bool IsLeadByte(unsigned char c) { return ShiftJisCodePage()->IsLeadByte(c) != 0; }

// A lead byte and the byte after it are skipped together: 83 41 stays as it is, while a lone 41
// ('A') becomes 61 ('a').
std::string FakeStore::Fold(const std::string& name) {
  std::string folded = name;
  for (size_t i = 0; i < folded.size(); ++i) {
    unsigned char c = (unsigned char)folded[i];
    if (IsLeadByte(c)) {
      ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') folded[i] = (char)(c - 'A' + 'a');
  }
  return folded;
}

// Must already be in folded form, since Resolve copies it without folding. HasKey reaches the
// machine's keys when its path starts with this text.
const char FakeStore::kLocalMachine[] = "<hkey_local_machine>";

FakeStore::FakeStore() {
  keys[kLocalMachine];
  keys[std::string(kLocalMachine) + "\\software"];
  keys[""];
  keys["software"];
}

FakeStore::~FakeStore() {
  for (Handle* h : handles_) delete h;
}

bool FakeStore::HasKey(const std::string& path) const {
  std::string full;
  return Resolve(kStoreCurrentUser, path.c_str(), &full) && keys.count(full);
}

// Joins the non-empty parts with single backslashes: the current user's root with "Software\\Foo\"
// gives "software\foo". Success says nothing about whether that key exists.
int FakeStore::Resolve(StoreKey key, const char* path, std::string* full) const {
  if (key == kStoreCurrentUser) {
    full->clear();
  } else if (key == kStoreLocalMachine) {
    *full = kLocalMachine;
  } else {
    Handle* h = (Handle*)key;
    // Looks up the pointer's value before any use of it, so a closed handle is never dereferenced.
    if (!handles_.count(h)) return 0;
    *full = h->path;
  }
  if (!path) return 1;
  if (path[0] == '\\') return 0;  // the registry refuses it as a bad path name
  std::string folded = Fold(path);
  size_t start = 0;
  while (start <= folded.size()) {
    size_t end = folded.find('\\', start);
    if (end == std::string::npos) end = folded.size();
    if (end > start) {
      if (!full->empty()) *full += '\\';
      *full += folded.substr(start, end - start);
    }
    start = end + 1;
  }
  return 1;
}

FakeStoreKeyData* FakeStore::Data(StoreKey key) {
  std::string full;
  if (!Resolve(key, 0, &full)) return 0;
  auto it = keys.find(full);
  return it == keys.end() ? 0 : &it->second;
}

StoreKey FakeStore::NewHandle(const std::string& path) {
  Handle* h = new Handle{path};
  handles_.insert(h);
  return (StoreKey)h;
}

int FakeStore::OpenKey(StoreKey key, const char* path, StoreKey* opened) {
  std::string full;
  if (!Resolve(key, path, &full) || !keys.count(full) || refused.count(full)) return 0;
  *opened = NewHandle(full);
  return 1;
}

int FakeStore::CreateKey(StoreKey key, const char* path, StoreKey* opened) {
  std::string base, full;
  if (!Resolve(key, 0, &base) || !keys.count(base) || !Resolve(key, path, &full)) return 0;
  // The keys to make, from the first below the open key down to the last;
  // none is made unless all can be.
  std::vector<std::string> along;
  // With base "software" and full "software\a\b", the backslash at 8 is not past the base, and the
  // one at 10 yields "software\a"; full itself is added below.
  for (size_t at = full.find('\\'); at != std::string::npos; at = full.find('\\', at + 1))
    if (at > base.size()) along.push_back(full.substr(0, at));
  if (full != base) along.push_back(full);
  for (auto& path : along)
    if (refused.count(path)) return 0;
  // Indexing adds an empty key where none exists and leaves an existing key's values alone.
  for (auto& path : along) keys[path];
  *opened = NewHandle(full);
  return 1;
}

int FakeStore::QueryValue(StoreKey key, const char* name, void* buffer, unsigned* size) {
  FakeStoreKeyData* data = Data(key);
  if (!data) return 0;
  auto it = data->values.find(Fold(name ? name : ""));
  if (it == data->values.end()) return 0;
  unsigned n = (unsigned)it->second.bytes.size();
  // On entry *size is the buffer's capacity; when too small, it receives the needed count and the
  // buffer stays untouched.
  if (n > *size) {
    *size = n;
    return 0;
  }
  memcpy(buffer, it->second.bytes.data(), n);
  *size = n;
  return 1;
}

int FakeStore::SetValue(StoreKey key, const char* name, unsigned type, const void* data, unsigned size) {
  FakeStoreKeyData* k = Data(key);
  if (!k || failSetValue) return 0;
  k->values[Fold(name ? name : "")] = FakeStoreValue{type, std::string((const char*)data, size)};
  return 1;
}

int FakeStore::DeleteValue(StoreKey key, const char* name) {
  FakeStoreKeyData* k = Data(key);
  return k && k->values.erase(Fold(name ? name : "")) == 1;
}

int FakeStore::QueryKeyInfo(StoreKey key, unsigned* subkeys, unsigned* values) {
  std::string full;
  FakeStoreKeyData* k = Data(key);
  if (!k || failQueryInfo || !Resolve(key, 0, &full)) return 0;
  unsigned children = 0;
  // For "software" the prefix is "software\": "software\a" counts, "software\a\b" has a further
  // backslash and does not.
  std::string prefix = full.empty() ? full : full + "\\";
  for (auto& other : keys)
    if (other.first.size() > prefix.size() && other.first.compare(0, prefix.size(), prefix) == 0 &&
        other.first.find('\\', prefix.size()) == std::string::npos)
      ++children;
  *subkeys = children;
  *values = (unsigned)k->values.size();
  return 1;
}

int FakeStore::DeleteKey(StoreKey key, const char* path) {
  std::string base, full;
  if (!Resolve(key, 0, &base) || !Resolve(key, path, &full) || full == base || !keys.count(full)) return 0;
  if (refused.count(full)) return 0;
  // The closing backslash keeps a sibling such as "software\ab" from passing for a subkey of
  // "software\a".
  std::string prefix = full + "\\";
  for (auto& other : keys)
    if (other.first.compare(0, prefix.size(), prefix) == 0) return 0;  // has subkeys: access denied
  keys.erase(full);
  return 1;
}

void FakeStore::CloseKey(StoreKey key) {
  if (key == kStoreCurrentUser || key == kStoreLocalMachine) return;  // the predefined roots may be closed freely
  Handle* h = (Handle*)key;
  // Erasing by pointer value makes a second close a counted mistake instead of a double delete.
  if (!handles_.erase(h)) {
    ++badCloses_;
    return;
  }
  delete h;
}
