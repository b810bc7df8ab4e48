/*
 * Carries out the Store interface with the registry's ANSI calls. A StoreKey is an HKEY cast as it
 * stands, and a key opened or created here stays open until the caller passes it to CloseKey.
 */
#include <windows.h>

#include "store.h"

namespace {

class WindowsStore : public Store {
 public:
  int OpenKey(StoreKey key, const char* path, StoreKey* opened) override {
    HKEY h;
    if (RegOpenKeyA((HKEY)key, path, &h) != ERROR_SUCCESS) return 0;
    *opened = (StoreKey)h;
    return 1;
  }
  int CreateKey(StoreKey key, const char* path, StoreKey* opened) override {
    HKEY h;
    if (RegCreateKeyA((HKEY)key, path, &h) != ERROR_SUCCESS) return 0;
    *opened = (StoreKey)h;
    return 1;
  }
  int QueryValue(StoreKey key, const char* name, void* buffer, unsigned* size) override {
    // Goes in as the room in buffer and comes out as the bytes stored; when the room is too small,
    // the call fails and the count tells how many are needed.
    DWORD n = *size;
    LONG result = RegQueryValueExA((HKEY)key, name, 0, 0, (BYTE*)buffer, &n);
    *size = n;
    return result == ERROR_SUCCESS;
  }
  int SetValue(StoreKey key, const char* name, unsigned type, const void* data, unsigned size) override {
    return RegSetValueExA((HKEY)key, name, 0, type, (const BYTE*)data, size) == ERROR_SUCCESS;
  }
  int DeleteValue(StoreKey key, const char* name) override {
    return RegDeleteValueA((HKEY)key, name) == ERROR_SUCCESS;
  }
  int QueryKeyInfo(StoreKey key, unsigned* subkeys, unsigned* values) override {
    DWORD s, v;
    if (RegQueryInfoKeyA((HKEY)key, 0, 0, 0, &s, 0, 0, &v, 0, 0, 0, 0) != ERROR_SUCCESS) return 0;
    *subkeys = s;
    *values = v;
    return 1;
  }
  // The key's values go with it, but a key that still has subkeys is refused.
  int DeleteKey(StoreKey key, const char* path) override {
    return RegDeleteKeyA((HKEY)key, path) == ERROR_SUCCESS;
  }
  void CloseKey(StoreKey key) override { RegCloseKey((HKEY)key); }
};

}  // namespace

Store* WindowsRegistry() {
  // Never destroyed, like the other Windows interfaces.
  static WindowsStore* store = new WindowsStore;
  return store;
}
