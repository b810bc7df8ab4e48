// The record's cases, run against any store: the in-memory one natively and
// the real registry under Wine, with the same expectations.
#pragma once
#include "store.h"

void RunRecordCases(Store& store);

// Forwards to another store and counts the keys it leaves open.
class CountingStore : public Store {
 public:
  explicit CountingStore(Store& inner) : inner_(inner) {}
  int open = 0;

  int OpenKey(StoreKey key, const char* path, StoreKey* opened) override {
    int r = inner_.OpenKey(key, path, opened);
    open += r;
    return r;
  }
  int CreateKey(StoreKey key, const char* path, StoreKey* opened) override {
    int r = inner_.CreateKey(key, path, opened);
    open += r;
    return r;
  }
  int QueryValue(StoreKey key, const char* name, void* buffer, unsigned* size) override {
    return inner_.QueryValue(key, name, buffer, size);
  }
  int SetValue(StoreKey key, const char* name, unsigned type, const void* data, unsigned size) override {
    return inner_.SetValue(key, name, type, data, size);
  }
  int DeleteValue(StoreKey key, const char* name) override { return inner_.DeleteValue(key, name); }
  int QueryKeyInfo(StoreKey key, unsigned* subkeys, unsigned* values) override {
    return inner_.QueryKeyInfo(key, subkeys, values);
  }
  int DeleteKey(StoreKey key, const char* path) override { return inner_.DeleteKey(key, path); }
  void CloseKey(StoreKey key) override {
    --open;
    inner_.CloseKey(key);
  }

 private:
  Store& inner_;
};
