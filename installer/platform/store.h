// The registry as the installer's record reaches it: exactly the calls it
// makes, below the current user's root key, and below the machine's for the
// installed-programs entry of Windows 98 and ME, which read only that. Handles are opaque; the
// Windows side passes them to advapi32 unchanged.
#pragma once
#include <stdint.h>

typedef void* StoreKey;

// HKEY_CURRENT_USER's own value, so the Windows side needs no mapping.
#define kStoreCurrentUser ((StoreKey)(uintptr_t)0x80000001UL)
#define kStoreLocalMachine ((StoreKey)(uintptr_t)0x80000002UL)

// Value types, with the registry's numbers.
enum StoreValueType { kStoreText = 1, kStoreBinary = 3, kStoreNumber = 4 };  // REG_SZ, REG_BINARY, REG_DWORD

class Store {
 public:
  virtual ~Store() {}
  // RegOpenKeyA: the key path below an open key; with no path (0 or "") a
  // handle to that key itself. 1 when opened.
  virtual int OpenKey(StoreKey key, const char* path, StoreKey* opened) = 0;
  // RegCreateKeyA: opens the path, creating every missing key along it.
  virtual int CreateKey(StoreKey key, const char* path, StoreKey* opened) = 0;
  // RegQueryValueExA without asking the type: reads at most *size bytes and
  // sets *size to the value's byte count. 0 when the value is missing or
  // does not fit.
  virtual int QueryValue(StoreKey key, const char* name, void* buffer, unsigned* size) = 0;
  // RegSetValueExA: stores size bytes as a value of the given type.
  virtual int SetValue(StoreKey key, const char* name, unsigned type, const void* data, unsigned size) = 0;
  virtual int DeleteValue(StoreKey key, const char* name) = 0;  // RegDeleteValueA
  // RegQueryInfoKeyA: the numbers of subkeys and of values.
  virtual int QueryKeyInfo(StoreKey key, unsigned* subkeys, unsigned* values) = 0;
  // RegDeleteKeyA: deletes a key below an open key; fails when it has subkeys.
  virtual int DeleteKey(StoreKey key, const char* path) = 0;
  virtual void CloseKey(StoreKey key) = 0;  // RegCloseKey
};

// The store in use: the registry in the program, an in-memory one in tests.
Store& Registry();
void UseStore(Store* store);
