/*
 * Checks the record functions against a table of cases on whatever store it is given. Each case
 * lays its entries in the store, makes one call through the record functions, compares the result
 * and then probes the store directly for what is left. All of this goes through a CountingStore,
 * so a key left open at any step shows up. Nothing is cleared between cases, so they stay apart
 * only by using key or value names of their own.
 */
#include "record_cases.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "install_record.h"
#include "installer_state.h"

namespace {

// A key, or a value under it when value is set.
struct Entry {
  const char* key;
  const char* value;
  unsigned type;
  // A string and not a char pointer, because stored bytes may contain zeros or lack a closing one,
  // and the exact size matters.
  std::string bytes;
};

// After the operation: the key (or value) is there or gone; when bytes is
// given, the value holds exactly these bytes.
struct Probe {
  const char* key;
  const char* value;
  bool present;
  const char* bytes = nullptr;
  // Given apart from the bytes because these include zeros: the empty text is expected as "" with
  // length 1, its zero byte alone.
  unsigned length = 0;
};

enum Operation { kRead, kWrite, kDeleteIfEmpty, kDeleteKey, kDeleteRecord };

struct RecordCase {
  const char* name;
  std::vector<Entry> before;
  Operation operation;
  const char* key;    // kDeleteRecord: the bland value
  const char* value;  // kDeleteRecord: the title value
  const char* text;   // kWrite: the text written
  // For kDeleteRecord this is 0 throughout, set by the runner itself. What the deletion did is
  // judged by the probes.
  int result;
  std::string read;   // kRead: the text read
  std::vector<Probe> after = {};
};

std::string Text(const char* text) { return std::string(text, strlen(text) + 1); }  // with its zero byte
std::string Bytes(const char* text) { return text; }                                // without it

const char kRead1[] = "software\\DexoRead";
// The written zero stands beside the one the compiler adds, so sizeof less 1 is the 14 characters
// of the path and one zero, 15 bytes, which is what a write must store.
const char kRecordBytes[] = "C:\\Games\\Dexo\\\0";

// The four values DeleteInstallRecord deletes. Any further value under the key keeps the key
// alive.
std::vector<Entry> FullRecord(const char* key) {
  return {{key, "instdrv", kStoreText, Text("D:\\")},
          {key, "exepath", kStoreText, Text("C:\\Games\\Dexo\\game.exe")},
          {key, "instopt", kStoreText, Text("0")},
          {key, "gamedir", kStoreText, Text("C:\\Games\\Dexo\\")}};
}

// Works whether or not the key itself survives, since Check takes a missing key as proof that its
// values are gone.
std::vector<Probe> RecordValuesGone(const char* key) {
  return {{key, "instdrv", false}, {key, "exepath", false}, {key, "instopt", false}, {key, "gamedir", false}};
}

// T comes from the first argument alone, so the second can be a plain braced list. The first is
// taken by value, and the caller's vector is left as it was.
template <typename T>
std::vector<T> Join(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The read limit is kPathSize with the closing zero included. 259 characters fit whether or not
// their zero is stored, as the reader supplies a missing one. 260 characters fit in neither form
// and must fail instead of being cut short. The value's type does not matter to a read. For
// deletions, 1 from DeleteKeyIfEmpty means the key could be examined, not that it went, so the
// probes tell the two apart.
std::vector<RecordCase> Cases() {
  // The letters ABC and a zero. Read back as text, the value ends at that zero and gives "ABC".
  const unsigned char number[4] = {0x41, 0x42, 0x43, 0x00};
  return {
      // Reading: the text with or without its zero byte, at the length
      // limit, and values that are not text.
      {"text with its zero byte", {{kRead1, "with", kStoreText, Text("game")}}, kRead, kRead1, "with", 0, 1, "game"},
      {"text without its zero byte", {{kRead1, "without", kStoreText, Bytes("game")}}, kRead, kRead1, "without", 0,
       1, "game"},
      {"259 characters with the zero byte fill the buffer",
       {{kRead1, "z259", kStoreText, std::string(259, 'a') + '\0'}}, kRead, kRead1, "z259", 0, 1,
       std::string(259, 'a')},
      {"259 characters without the zero byte", {{kRead1, "n259", kStoreText, std::string(259, 'a')}}, kRead, kRead1,
       "n259", 0, 1, std::string(259, 'a')},
      {"260 characters with the zero byte do not fit", {{kRead1, "z260", kStoreText, std::string(260, 'a') + '\0'}},
       kRead, kRead1, "z260", 0, 0, ""},
      {"260 characters without the zero byte leave no room for it",
       {{kRead1, "n260", kStoreText, std::string(260, 'a')}}, kRead, kRead1, "n260", 0, 0, ""},
      {"an empty value of no bytes", {{kRead1, "none", kStoreText, ""}}, kRead, kRead1, "none", 0, 1, ""},
      {"a number value is read as its bytes",
       {{kRead1, "number", kStoreNumber, std::string((const char*)number, 4)}}, kRead, kRead1, "number", 0, 1, "ABC"},
      {"a binary value is read as its bytes", {{kRead1, "binary", kStoreBinary, "xyz"}}, kRead, kRead1, "binary", 0, 1,
       "xyz"},
      {"Shift-JIS text without its zero byte", {{kRead1, "sjis", kStoreText, Bytes("\x83\x41\x83\x43")}}, kRead,
       kRead1, "sjis", 0, 1, "\x83\x41\x83\x43"},
      {"key and value names in another case", {{kRead1, "gamedir", kStoreText, Text("C:\\x\\")}}, kRead,
       "SOFTWARE\\DEXOREAD", "GameDir", 0, 1, "C:\\x\\"},
      {"a missing value", {{kRead1, 0, 0, ""}}, kRead, kRead1, "missing", 0, 0, ""},
      {"a missing key", {}, kRead, "software\\DexoNoSuchKey", "gamedir", 0, 0, ""},

      // Writing.
      {"writing below a missing brand creates the brand and the record key",
       {},
       kWrite,
       "software\\DexoNew\\Title",
       "gamedir",
       "C:\\Games\\Dexo\\",
       1,
       "",
       {{"software\\DexoNew", 0, true},
        {"software\\DexoNew\\Title", "gamedir", true, kRecordBytes, sizeof kRecordBytes - 1}}},
      {"writing over a value replaces it",
       {{"software\\DexoOver\\Title", "gamedir", kStoreBinary, "older and longer"}},
       kWrite,
       "software\\DexoOver\\Title",
       "gamedir",
       "C:\\Games\\Dexo\\",
       1,
       "",
       {{"software\\DexoOver\\Title", "gamedir", true, kRecordBytes, sizeof kRecordBytes - 1}}},
      {"writing an empty text stores its zero byte",
       {},
       kWrite,
       "software\\DexoEmpty\\Title",
       "instopt",
       "",
       1,
       "",
       {{"software\\DexoEmpty\\Title", "instopt", true, "", 1}}},

      // DeleteKeyIfEmpty and DeleteRecordKey.
      {"a missing key is not deleted and nothing changes",
       {{"software\\DexoMissing", 0, 0, ""}},
       kDeleteIfEmpty,
       "software\\DexoMissing\\Title",
       0,
       0,
       0,
       "",
       {{"software\\DexoMissing", 0, true}, {"software\\DexoMissing\\Title", 0, false}}},
      {"a key holding a value stays",
       {{"software\\DexoValue", "kept", kStoreText, Text("x")}},
       kDeleteIfEmpty,
       "software\\DexoValue",
       0,
       0,
       1,
       "",
       {{"software\\DexoValue", "kept", true}}},
      {"a key holding a subkey stays",
       {{"software\\DexoParent\\Child", 0, 0, ""}},
       kDeleteIfEmpty,
       "software\\DexoParent",
       0,
       0,
       1,
       "",
       {{"software\\DexoParent", 0, true}, {"software\\DexoParent\\Child", 0, true}}},
      {"deleting a key that holds a subkey is refused",
       {{"software\\DexoHolder\\Child", 0, 0, ""}},
       kDeleteKey,
       "software\\DexoHolder",
       0,
       0,
       0,
       "",
       {{"software\\DexoHolder", 0, true}, {"software\\DexoHolder\\Child", 0, true}}},
      {"an empty key goes, its parent stays",
       {{"software\\DexoBare\\Title", 0, 0, ""}},
       kDeleteIfEmpty,
       "software\\DexoBare\\Title",
       0,
       0,
       1,
       "",
       {{"software\\DexoBare\\Title", 0, false}, {"software\\DexoBare", 0, true}}},

      // DeleteInstallRecord.
      {"a whole record goes with its record and brand keys", FullRecord("software\\DexoWhole\\Title"), kDeleteRecord,
       "DexoWhole", "Title", 0, 0, "",
       Join(RecordValuesGone("software\\DexoWhole\\Title"),
            {{"software\\DexoWhole\\Title", 0, false}, {"software\\DexoWhole", 0, false}, {"software", 0, true}})},
      {"an empty bland deletes the values and no key", FullRecord("software\\DexoLone"), kDeleteRecord, "",
       "DexoLone", 0, 0, "",
       Join(RecordValuesGone("software\\DexoLone"), {{"software\\DexoLone", 0, true}, {"software", 0, true}})},
      {"values already gone: the empty keys still go",
       {{"software\\DexoGone\\Title", 0, 0, ""}},
       kDeleteRecord,
       "DexoGone",
       "Title",
       0,
       0,
       "",
       {{"software\\DexoGone\\Title", 0, false}, {"software\\DexoGone", 0, false}}},
      {"a fifth value keeps the record key and so the brand key",
       Join(FullRecord("software\\DexoFifth\\Title"), {{"software\\DexoFifth\\Title", "extra", kStoreText, Text("x")}}),
       kDeleteRecord, "DexoFifth", "Title", 0, 0, "",
       Join(RecordValuesGone("software\\DexoFifth\\Title"),
            {{"software\\DexoFifth\\Title", "extra", true}, {"software\\DexoFifth", 0, true}})},
      {"a brand holding another title's key stays",
       Join(FullRecord("software\\DexoShared\\Title"), {{"software\\DexoShared\\Other", "gamedir", kStoreText,
                                                         Text("C:\\Other\\")}}),
       kDeleteRecord, "DexoShared", "Title", 0, 0, "",
       {{"software\\DexoShared\\Title", 0, false},
        {"software\\DexoShared", 0, true},
        {"software\\DexoShared\\Other", "gamedir", true}}},
      {"a brand holding a value of its own stays",
       Join(FullRecord("software\\DexoOwn\\Title"), {{"software\\DexoOwn", "own", kStoreText, Text("x")}}),
       kDeleteRecord, "DexoOwn", "Title", 0, 0, "",
       {{"software\\DexoOwn\\Title", 0, false}, {"software\\DexoOwn", "own", true}}},
  };
}

// Puts one entry into the store. It relies on CreateKey opening a key that already exists, as the
// four entries of a full record share one key, and on it making missing parents, as some cases
// name only the child.
void Lay(Store& store, const Entry& e) {
  StoreKey key;
  ASSERT_TRUE(store.CreateKey(kStoreCurrentUser, e.key, &key)) << e.key;
  if (e.value) {
    // Stores exactly the bytes of the entry and adds no zero, which is how the cases get text
    // without its end.
    EXPECT_TRUE(store.SetValue(key, e.value, e.type, e.bytes.data(), (unsigned)e.bytes.size())) << e.value;
  }
  store.CloseKey(key);
}

// Looks at the store itself and not through the record functions, so a fault in those cannot hide
// its own effect.
void Check(Store& store, const Probe& p, const char* name) {
  SCOPED_TRACE(std::string(name) + ": " + p.key + (p.value ? std::string(" > ") + p.value : ""));
  StoreKey key;
  bool opened = store.OpenKey(kStoreCurrentUser, p.key, &key) != 0;
  if (!p.value) {
    EXPECT_EQ(opened, p.present);
  } else if (!opened) {
    // Without its key a value is gone, which is right if the probe expects that and a failure only
    // if the value should be there.
    EXPECT_FALSE(p.present) << "key missing";
  } else {
    char bytes[600];
    // Goes in as the room in the buffer and comes back as the length of the value, which the
    // comparison below uses.
    unsigned size = sizeof bytes;
    bool found = store.QueryValue(key, p.value, bytes, &size) != 0;
    EXPECT_EQ(found, p.present);
    if (found && p.bytes) {
      EXPECT_EQ(std::string(bytes, size), std::string(p.bytes, p.length));
    }
  }
  // A key that did not open must not be closed, or the count of open keys would fall below 0.
  if (opened) store.CloseKey(key);
}

}  // namespace

void RunRecordCases(Store& store) {
  CountingStore counting(store);
  UseStore(&counting);
  for (const RecordCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    for (const Entry& e : c.before) Lay(counting, e);
    // No case expects -1, so an operation the switch does not handle would show as a wrong result.
    int result = -1;
    char buffer[kPathSize];
    // Filled with a visible letter so that a missing closing zero shows: "game" stored without one
    // would come back as "gameZZZ..." if the reader did not add it.
    memset(buffer, 'Z', sizeof buffer);
    switch (c.operation) {
      case kRead:
        result = ReadRecordValue(buffer, c.key, c.value, kPathSize);
        // After a failed read the buffer is not looked at. The cases promise nothing about its
        // content.
        if (result) {
          EXPECT_EQ(std::string(buffer), c.read);
        }
        break;
      case kWrite:
        result = WriteRecordValue(c.text, c.key, c.value);
        break;
      case kDeleteIfEmpty:
        result = DeleteKeyIfEmpty(c.key);
        break;
      case kDeleteKey:
        result = DeleteRecordKey(c.key);
        break;
      case kDeleteRecord:
        // As the main dialog builds them.
        snprintf(BrandKeyPath, sizeof BrandKeyPath, "software\\%s", c.key);
        // "DexoWhole" and "Title" give software\DexoWhole\Title. With an empty bland two
        // separators meet, software\\DexoLone, and the case for it expects the values to go and
        // the key to stay.
        snprintf(RecordKeyPath, sizeof RecordKeyPath, "software\\%s\\%s", c.key, c.value);
        DeleteInstallRecord();
        result = 0;
        break;
    }
    EXPECT_EQ(result, c.result);
    // Checked before the probes open keys of their own, so that a leak here can only come from the
    // laying or the operation.
    EXPECT_EQ(counting.open, 0) << "keys left open";
    for (const Probe& p : c.after) Check(counting, p, c.name);
    EXPECT_EQ(counting.open, 0);
  }
  // The wrapper lives in this function, so the record functions must be turned back to the
  // caller's store before it goes.
  UseStore(&store);
}
