// An in-memory registry for native tests. It behaves like the registry where
// the record's logic depends on it: key and value names compare without
// regard to ASCII case (the trail bytes of Shift-JIS characters are not
// folded), empty path parts are skipped and a leading backslash is refused,
// a value that does not fit fails the query, values of any type are read as
// bytes, and a key with subkeys cannot be deleted.
#pragma once
#include <map>
#include <set>
#include <string>
#include "../store.h"

struct FakeStoreValue {
  unsigned type;
  std::string bytes;
};

struct FakeStoreKeyData {
  std::map<std::string, FakeStoreValue> values;  // key: folded name
};

class FakeStore : public Store {
 public:
  FakeStore();  // holds an empty "Software" key, as every user's part does, and the machine's
  // The folded full path under which the machine's root key (kStoreLocalMachine) lies.
  static const char kLocalMachine[];
  ~FakeStore();

  // Faults to inject.
  std::set<std::string> refused;  // folded key paths that cannot be opened or created ("" is the root)
  bool failQueryInfo = false;
  bool failSetValue = false;

  int openKeys() const { return (int)handles_.size(); }
  int badCloses() const { return badCloses_; }
  bool HasKey(const std::string& path) const;

  int OpenKey(StoreKey key, const char* path, StoreKey* opened) override;
  int CreateKey(StoreKey key, const char* path, StoreKey* opened) override;
  int QueryValue(StoreKey key, const char* name, void* buffer, unsigned* size) override;
  int SetValue(StoreKey key, const char* name, unsigned type, const void* data, unsigned size) override;
  int DeleteValue(StoreKey key, const char* name) override;
  int QueryKeyInfo(StoreKey key, unsigned* subkeys, unsigned* values) override;
  int DeleteKey(StoreKey key, const char* path) override;
  void CloseKey(StoreKey key) override;

  std::map<std::string, FakeStoreKeyData> keys;  // key: folded full path, "" for the root

  static std::string Fold(const std::string& name);

 private:
  struct Handle {
    std::string path;
  };
  // The folded full path of key + path; 0 when the handle is not open or the
  // path is malformed.
  int Resolve(StoreKey key, const char* path, std::string* full) const;
  FakeStoreKeyData* Data(StoreKey key);
  StoreKey NewHandle(const std::string& path);

  std::set<Handle*> handles_;
  int badCloses_ = 0;
};
