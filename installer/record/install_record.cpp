#include "install_record.h"

#include <string.h>

#include "installer_state.h"
#include "store.h"

// The length of "software\", which both key paths begin with.
static const size_t kSoftwarePrefixLength = 9;

// Opens the root handle, then the key path below it. On failure nothing is
// left open.
static int OpenRecordKey(const char* keyPath, StoreKey* root, StoreKey* key) {
  if (!Registry().OpenKey(kStoreCurrentUser, 0, root)) return 0;
  if (!Registry().OpenKey(*root, keyPath, key)) {
    Registry().CloseKey(*root);
    return 0;
  }
  return 1;
}

static void CloseRecordKey(StoreKey root, StoreKey key) {
  Registry().CloseKey(key);
  Registry().CloseKey(root);
}

int ReadRecordValue(char* buffer, const char* keyPath, const char* valueName, int size) {
  StoreKey root, key;
  if (!OpenRecordKey(keyPath, &root, &key)) return 0;
  unsigned count = (unsigned)size;
  int read = Registry().QueryValue(key, valueName, buffer, &count);
  CloseRecordKey(root, key);
  if (!read) return 0;
  if (count > 0 && buffer[count - 1] == 0) return 1;
  // Stored without its zero byte: terminate it when there is room.
  if (count >= (unsigned)size) return 0;
  buffer[count] = 0;
  return 1;
}

int WriteRecordValue(const char* text, const char* keyPath, const char* valueName) {
  StoreKey root, key;
  if (!Registry().OpenKey(kStoreCurrentUser, 0, &root)) return 0;
  if (!Registry().OpenKey(root, keyPath, &key) && !Registry().CreateKey(root, keyPath, &key)) {
    Registry().CloseKey(root);
    return 0;
  }
  int stored = Registry().SetValue(key, valueName, kStoreText, text, (unsigned)strlen(text) + 1);
  CloseRecordKey(root, key);
  return stored;
}

int DeleteRecordValue(const char* keyPath, const char* valueName) {
  StoreKey root, key;
  if (!OpenRecordKey(keyPath, &root, &key)) return 0;
  int deleted = Registry().DeleteValue(key, valueName);
  CloseRecordKey(root, key);
  return deleted;
}

int DeleteKeyIfEmpty(const char* keyPath) {
  StoreKey root, key;
  if (!OpenRecordKey(keyPath, &root, &key)) return 0;
  unsigned subkeys, values;
  int examined = Registry().QueryKeyInfo(key, &subkeys, &values);
  CloseRecordKey(root, key);
  if (!examined) return 0;
  if (subkeys != 0 || values != 0) return 1;
  return DeleteRecordKey(keyPath);
}

int ReadProgramsFolder(char* buffer, int size) {
  return ReadRecordValue(buffer, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs",
                         size);
}

int DeleteRecordKey(const char* keyPath) { return Registry().DeleteKey(kStoreCurrentUser, keyPath); }

void DeleteInstallRecord() {
  DeleteRecordValue(RecordKeyPath, "instopt");
  DeleteRecordValue(RecordKeyPath, "instdrv");
  DeleteRecordValue(RecordKeyPath, "exepath");
  DeleteRecordValue(RecordKeyPath, "gamedir");
  // The outermost folder Start made: this installer's own.
  DeleteRecordValue(RecordKeyPath, "madedir");
  // With an empty bland the brand key path is the user's Software key itself,
  // which must never become a candidate for deletion.
  if (strlen(RecordKeyPath) > kSoftwarePrefixLength && strlen(BrandKeyPath) > kSoftwarePrefixLength) {
    DeleteKeyIfEmpty(RecordKeyPath);
    DeleteKeyIfEmpty(BrandKeyPath);
  }
}
