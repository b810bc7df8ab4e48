#include <windows.h>

#include "store.h"
#include "windows_wide.h"

namespace {

class WindowsStore : public Store {
 public:
  int OpenKey(StoreKey key, const char* path, StoreKey* opened) override {
    HKEY h;
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      if (!wide.ok() || w->RegOpenKeyW((HKEY)key, wide.get(), &h) != ERROR_SUCCESS) return 0;
    } else if (RegOpenKeyA((HKEY)key, path, &h) != ERROR_SUCCESS) {
      return 0;
    }
    *opened = (StoreKey)h;
    return 1;
  }
  int CreateKey(StoreKey key, const char* path, StoreKey* opened) override {
    HKEY h;
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      if (!wide.ok() || w->RegCreateKeyW((HKEY)key, wide.get(), &h) != ERROR_SUCCESS) return 0;
    } else if (RegCreateKeyA((HKEY)key, path, &h) != ERROR_SUCCESS) {
      return 0;
    }
    *opened = (StoreKey)h;
    return 1;
  }
  int QueryValue(StoreKey key, const char* name, void* buffer, unsigned* size) override {
    if (Wide()) return QueryValueWide(key, name, buffer, size);
    DWORD n = *size;
    LONG result = RegQueryValueExA((HKEY)key, name, 0, 0, (BYTE*)buffer, &n);
    *size = n;
    return result == ERROR_SUCCESS;
  }
  int SetValue(StoreKey key, const char* name, unsigned type, const void* data, unsigned size) override {
    if (Wide()) return SetValueWide(key, name, type, data, size);
    return RegSetValueExA((HKEY)key, name, 0, type, (const BYTE*)data, size) == ERROR_SUCCESS;
  }
  int DeleteValue(StoreKey key, const char* name) override {
    if (const WideCalls* w = Wide()) {
      WideText wide(name);
      return wide.ok() && w->RegDeleteValueW((HKEY)key, wide.get()) == ERROR_SUCCESS;
    }
    return RegDeleteValueA((HKEY)key, name) == ERROR_SUCCESS;
  }
  int QueryKeyInfo(StoreKey key, unsigned* subkeys, unsigned* values) override {
    DWORD s, v;
    if (RegQueryInfoKeyA((HKEY)key, 0, 0, 0, &s, 0, 0, &v, 0, 0, 0, 0) != ERROR_SUCCESS) return 0;
    *subkeys = s;
    *values = v;
    return 1;
  }
  int DeleteKey(StoreKey key, const char* path) override {
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      return wide.ok() && w->RegDeleteKeyW((HKEY)key, wide.get()) == ERROR_SUCCESS;
    }
    return RegDeleteKeyA((HKEY)key, path) == ERROR_SUCCESS;
  }
  void CloseKey(StoreKey key) override { RegCloseKey((HKEY)key); }

 private:
  enum { kMostUnits = 4096 };

  // A text value is stored as the UTF-16 of its Shift-JIS bytes: what
  // Windows shows (the programs list) is right on every locale, and an ANSI
  // reader on a Japanese system reads back exactly those bytes. As the ANSI
  // functions do, exactly the bytes given are converted, a zero byte to a
  // zero unit, so a value without its zero byte is stored without one.
  static int SetValueWide(StoreKey key, const char* name, unsigned type, const void* data, unsigned size) {
    const WideCalls* w = Wide();
    WideText wideName(name);
    if (!wideName.ok()) return 0;
    if (type != kStoreText) return w->RegSetValueExW((HKEY)key, wideName.get(), 0, type, (const BYTE*)data, size) == ERROR_SUCCESS;
    static char text[kMostUnits + 1];
    static WCHAR wide[kMostUnits + 1];
    if (size > kMostUnits) return 0;
    memcpy(text, data, size);
    text[size] = 0;
    unsigned units = 0;
    for (unsigned at = 0; at < size;) {
      if (text[at] == 0) {
        wide[units++] = 0;
        ++at;
        continue;
      }
      // A value is stored whatever bytes it holds, as the ANSI call would.
      units += WideFromShownText(text + at, (WideUnit*)wide + units, kMostUnits + 1 - units);
      at += (unsigned)strlen(text + at);
    }
    return w->RegSetValueExW((HKEY)key, wideName.get(), 0, type, (const BYTE*)wide, units * sizeof(WCHAR)) ==
           ERROR_SUCCESS;
  }
  // Reads the whole value, so one longer than the caller's buffer is known
  // as such, with its byte count, as the ANSI call reports it.
  static int QueryValueWide(StoreKey key, const char* name, void* buffer, unsigned* size) {
    const WideCalls* w = Wide();
    WideText wideName(name);
    if (!wideName.ok()) return 0;
    DWORD type = 0, n = 0;
    if (w->RegQueryValueExW((HKEY)key, wideName.get(), 0, &type, 0, &n) != ERROR_SUCCESS) return 0;
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      n = *size;
      LONG result = w->RegQueryValueExW((HKEY)key, wideName.get(), 0, 0, (BYTE*)buffer, &n);
      *size = n;
      return result == ERROR_SUCCESS;
    }
    static WCHAR wide[kMostUnits + 1];
    static char text[kMostUnits * kWideEscapeBytes + 1];
    n = kMostUnits * sizeof(WCHAR);
    if (w->RegQueryValueExW((HKEY)key, wideName.get(), 0, 0, (BYTE*)wide, &n) != ERROR_SUCCESS) return 0;
    unsigned units = n / sizeof(WCHAR), length = 0;
    wide[units] = 0;
    for (unsigned at = 0; at < units;) {
      if (wide[at] == 0) {
        text[length++] = 0;
        ++at;
        continue;
      }
      int bytes = TextFromWide((const WideUnit*)wide + at, text + length, (int)(sizeof text - length));
      if (bytes < 0) return 0;
      length += (unsigned)bytes;
      while (at < units && wide[at] != 0) ++at;
    }
    unsigned room = *size;
    *size = length;
    if (length > room) return 0;
    memcpy(buffer, text, length);
    return 1;
  }
};

}  // namespace

Store* WindowsRegistry() {
  // Never destroyed, like the other Windows interfaces.
  static WindowsStore* store = new WindowsStore;
  return store;
}
