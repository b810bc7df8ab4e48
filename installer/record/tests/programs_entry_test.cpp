// The installed-programs entry: its key name, the old lists' 63-byte name,
// and where and what it writes.
#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <set>
#include <string>

#include "fake_platform.h"
#include "install_settings.h"
#include "programs_entry.h"

namespace {

// The plain name is the bland, an underscore and the title. It is used when the result has at most
// 63 bytes, all ASCII and without a backslash: "b" with 61 letters makes 1 + 1 + 61 = 63 and stays
// plain, with 62 letters it makes 64 and is hashed.
TEST(ProgramsEntryKeyName, PlainWhenItFitsElseKeptBytesAndAHash) {
  const std::string long40(40, 'a');
  const struct {
    const char* bland;
    std::string title;
    const char* name;  // 0: hashed (checked for its shape below)
  } cases[] = {
      {"Hoshiyomi", "AsagiNoKioku", "Hoshiyomi_AsagiNoKioku"},
      {"Maker Ltd.", "Title-2_x", "Maker Ltd._Title-2_x"},
      {"b", std::string(61, 't'), 0},  // 63 bytes, plain
      {"b", std::string(62, 't'), 0},  // 64 bytes: hashed
      {"星詠み", "Asagi", 0},          // double-byte: hashed
      {"Hoshi\\yomi", "Asagi", 0},     // a backslash would make a subkey
      {"Hoshiyomi", long40 + long40, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bland) + " / " + c.title);
    char name[kEntryKeyNameSize];
    // With the buffer filled beforehand, a name written without its terminating zero would show up
    // as extra X bytes in got.
    memset(name, 'X', sizeof name);
    ProgramsEntryKeyName(c.bland, c.title.c_str(), name);
    std::string got = name;
    EXPECT_LE(got.size(), 63u);
    EXPECT_EQ(got.find('\\'), std::string::npos);
    for (unsigned char ch : got) EXPECT_LT(ch, 0x80) << got;
    std::string joined = std::string(c.bland) + "_" + c.title;
    if (c.name) {
      EXPECT_EQ(got, c.name);
    } else if (joined.size() <= 63 && strchr(c.bland, '\\') == 0 && (unsigned char)c.bland[0] < 0x80) {
      EXPECT_EQ(got, joined);
    } else {
      // A hashed name ends in an underscore and eight upper-case hex digits, nine bytes in all.
      // The check stops the test first, since size() - 9 on a shorter name would wrap round to a
      // huge index.
      ASSERT_GE(got.size(), 9u);
      EXPECT_EQ(got[got.size() - 9], '_');
      EXPECT_EQ(got.find_first_not_of("0123456789ABCDEF", got.size() - 8), std::string::npos) << got;
    }
    // The same for every installation of the title.
    char again[kEntryKeyNameSize];
    ProgramsEntryKeyName(c.bland, c.title.c_str(), again);
    EXPECT_EQ(got, again);
  }
  // Titles the kept bytes cannot tell apart stay apart.
  char a[kEntryKeyNameSize], b[kEntryKeyNameSize];
  // Both names lose their double-byte characters and keep "_Asagi", so the hash has to take in the
  // dropped bytes to tell them apart.
  ProgramsEntryKeyName("星詠み", "Asagi", a);
  ProgramsEntryKeyName("月詠み", "Asagi", b);
  EXPECT_STRNE(a, b);
  EXPECT_EQ(std::string(a).substr(0, 7), "_Asagi_");
}

// The limit counts bytes and the text is cut in place. "a" and two kana make 5 bytes; under a
// limit of 4 the second kana would end at byte 5, so 3 bytes are kept.
TEST(CutAtCharacterBoundary, NeverSplitsADoubleByteCharacter) {
  const std::string kana = "あ";  // two bytes in Shift-JIS
  const struct {
    std::string text;
    int limit;
    size_t kept;
  } cases[] = {
      {std::string(63, 'a'), 63, 63},
      {std::string(64, 'a'), 63, 63},
      {std::string(62, 'a') + kana, 63, 62},  // the character would end at byte 64
      {std::string(61, 'a') + kana + "b", 63, 63},
      {"a" + kana + kana, 4, 3},
      {"ソフト", 63, 6},  // trail bytes 0x5C and 0x67: whole characters all the same
      {"", 63, 0},
  };
  for (const auto& c : cases) {
    char text[300];
    strcpy(text, c.text.c_str());
    CutAtCharacterBoundary(text, c.limit);
    EXPECT_EQ(strlen(text), c.kept) << c.text;
    EXPECT_EQ(std::string(text), c.text.substr(0, c.kept));
  }
}

// The key name is built from the global InstallSettings, so SetUp clears it and fills in the two
// names before each test. kKey is in lower case because the fake store holds its names in folded
// form.
struct ProgramsEntryTest : ::testing::Test {
  FakePlatform platform;
  const std::string kKey = "software\\microsoft\\windows\\currentversion\\uninstall\\hoshiyomi_asaginokioku";
  void SetUp() override {
    memset(&InstallSettings, 0, sizeof InstallSettings);
    strcpy(InstallSettings.bland, "Hoshiyomi");
    strcpy(InstallSettings.title, "AsagiNoKioku");
  }
  ProgramsEntry Entry(const char* name, const char* version = "1.2 β") {
    return ProgramsEntry{name,     "\"C:\\G\\uninst\\installer.exe\" /uninstall", "C:\\G\\asagi.exe,0", "星詠みソフト",
                         version,  "C:\\G\\",
                         "20270102", 7};
  }
  // A text value's bytes include the terminating zero, which is why callers compare with one
  // appended. Looking up keys[key] adds an empty key when there is none, so ask for a key that
  // exists wherever the number of keys is checked.
  std::string Text(const std::string& key, const char* name) {
    auto& values = platform.store.keys[key].values;
    auto it = values.find(FakeStore::Fold(name));
    return it == values.end() ? "<none>" : it->second.bytes;
  }
};

// From Windows 2000 on the name is kept whole, before that it is cut to 63 bytes. The caption has
// 60 + 4 = 64 bytes; a cut at 63 would split 葱, so 62 bytes stay.
TEST_F(ProgramsEntryTest, TheUsersKeyFrom2000OnTheMachinesBeforeWithTheNameCut) {
  const std::string caption = std::string(60, 'a') + "浅葱";  // 64 bytes
  for (bool nt : {true, false}) {
    SCOPED_TRACE(nt ? "Windows 2000 and later" : "Windows 98");
    // Each pass gets a platform of its own, which takes the place of the fixture's, so the second
    // pass starts with an empty store.
    FakePlatform p;
    p.system.windows2000OrLater = nt;
    ASSERT_EQ(WriteProgramsEntry(Entry(caption.c_str())), 1);
    std::string key = (nt ? "" : std::string(FakeStore::kLocalMachine) + "\\") + kKey;
    ASSERT_TRUE(p.store.keys.count(key));
    auto& values = p.store.keys[key].values;
    // Seven texts and three numbers; a value written beyond those checked below would fail here.
    EXPECT_EQ(values.size(), 10u);
    EXPECT_EQ(values["displayname"].bytes, (nt ? caption : std::string(60, 'a') + "浅") + std::string(1, '\0'));
    EXPECT_EQ(values["uninstallstring"].bytes, std::string("\"C:\\G\\uninst\\installer.exe\" /uninstall") + '\0');
    EXPECT_EQ(values["displayicon"].bytes, std::string("C:\\G\\asagi.exe,0") + '\0');
    EXPECT_EQ(values["publisher"].bytes, std::string("星詠みソフト") + '\0');
    EXPECT_EQ(values["displayversion"].bytes, std::string("1.2 β") + '\0');
    EXPECT_EQ(values["installlocation"].bytes, std::string("C:\\G\\") + '\0');
    EXPECT_EQ(values["installdate"].bytes, std::string("20270102") + '\0');
    // Type 4 is the registry's REG_DWORD: four bytes, the lowest first, so 7 is stored as 07 00 00
    // 00.
    for (const char* number : {"estimatedsize", "nomodify", "norepair"}) EXPECT_EQ(values[number].type, 4u);
    EXPECT_EQ(values["estimatedsize"].bytes, std::string("\x07\0\0\0", 4));
    EXPECT_EQ(values["nomodify"].bytes, std::string("\x01\0\0\0", 4));
    EXPECT_EQ(values["norepair"].bytes, std::string("\x01\0\0\0", 4));
    EXPECT_EQ(p.store.openKeys(), 0);

    EXPECT_EQ(DeleteProgramsEntry("C:\\G\\"), 1);
    EXPECT_FALSE(p.store.keys.count(key));
    EXPECT_EQ(DeleteProgramsEntry("C:\\G\\"), 1);  // none: nothing to do
    EXPECT_EQ(p.store.openKeys(), 0);
  }
}

// The value is left out, not written empty, so nine of the ten remain.
TEST_F(ProgramsEntryTest, AnInstallerWithoutAVersionGivesNoDisplayVersion) {
  ASSERT_EQ(WriteProgramsEntry(Entry("浅葱の記憶", "")), 1);
  EXPECT_EQ(Text(kKey, "DisplayVersion"), "<none>");
  EXPECT_EQ(platform.store.keys[kKey].values.size(), 9u);
}

TEST_F(ProgramsEntryTest, AValueThatCannotBeWrittenIsAFailure) {
  platform.store.failSetValue = true;
  EXPECT_EQ(WriteProgramsEntry(Entry("浅葱の記憶")), 0);
  platform.store.failSetValue = false;
  // The key left without a value is nobody's: the next write takes it.
  EXPECT_EQ(WriteProgramsEntry(Entry("浅葱の記憶")), 1);
  EXPECT_EQ(Text(kKey, "DisplayName"), std::string("浅葱の記憶") + '\0');
  EXPECT_EQ(DeleteProgramsEntry("C:\\G\\"), 1);
  // Now the key above the entries is refused, so the write fails at the keys instead of at the
  // values, and what was opened on the way still has to be closed.
  platform.store.refused.insert("software\\microsoft\\windows\\currentversion\\uninstall");
  EXPECT_EQ(WriteProgramsEntry(Entry("浅葱の記憶")), 0);
  EXPECT_EQ(platform.store.openKeys(), 0);
}

// Two titles whose key names coincide, and two users of one Windows 98
// (whose entries share the machine's root), each keep an entry of their
// own: an entry is known by the folder it names, and today's key stays with
// whichever installation holds it.
TEST_F(ProgramsEntryTest, InstallationsWhoseKeyNamesCoincideEachKeepTheirOwnEntry) {
  struct Pair {
    const char* bland;
    const char* title;
    const char* folder;
  };
  // Both join to Hoshiyomi_Asagi_Kioku, since the underscore that joins the names also occurs
  // inside them.
  const Pair a = {"Hoshiyomi_Asagi", "Kioku", "C:\\A\\"}, b = {"Hoshiyomi", "Asagi_Kioku", "C:\\B\\"};
  // Same names as a, so that only the folder can tell the two installations apart.
  const Pair secondUser = {"Hoshiyomi_Asagi", "Kioku", "C:\\Other\\"};
  const std::string uninstallKey = "software\\microsoft\\windows\\currentversion\\uninstall\\";
  const struct {
    const char* name;
    Pair first, second;
  } cases[] = {{"bland with the underscore first", a, b}, {"title with the underscore first", b, a},
               {"the same title for another user of the machine", a, secondUser}};
  for (bool nt : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (nt ? ", Windows 2000 and later" : ", Windows 98"));
      FakePlatform p;
      p.system.windows2000OrLater = nt;
      const std::string root = nt ? "" : std::string(FakeStore::kLocalMachine) + "\\";
      // The settings are changed before the write, because the key name comes from them; the
      // folder goes in through installLocation, by which an entry is recognised later.
      auto install = [&](const Pair& pair) {
        strcpy(InstallSettings.bland, pair.bland);
        strcpy(InstallSettings.title, pair.title);
        ProgramsEntry entry = Entry(pair.title);
        entry.installLocation = pair.folder;
        return WriteProgramsEntry(entry);
      };
      auto uninstall = [&](const Pair& pair) {
        strcpy(InstallSettings.bland, pair.bland);
        strcpy(InstallSettings.title, pair.title);
        return DeleteProgramsEntry(pair.folder);
      };
      // The entries' keys, each with the folder it names.
      auto entries = [&] {
        // Keys without an InstallLocation are passed over. The names come back as the part after
        // the Uninstall key, in lower case.
        std::map<std::string, std::string> found;
        for (auto& k : p.store.keys)
          if (k.first.compare(0, root.size() + uninstallKey.size(), root + uninstallKey) == 0 &&
              k.second.values.count("installlocation"))
            found[k.first.substr(root.size() + uninstallKey.size())] = k.second.values["installlocation"].bytes;
        return found;
      };
      ASSERT_EQ(install(c.first), 1);
      ASSERT_EQ(install(c.second), 1);
      ASSERT_EQ(install(c.first), 1);  // again into its folder: its own entry, no third
      auto both = entries();
      ASSERT_EQ(both.size(), 2u);
      std::string today = "hoshiyomi_asagi_kioku";
      ASSERT_TRUE(both.count(today));
      EXPECT_EQ(both[today], std::string(c.first.folder) + '\0') << "the first keeps today's key";
      // The map is sorted and the shorter name is a prefix of the longer, so the last entry is the
      // second installation's: today's name with a further suffix.
      EXPECT_EQ(std::prev(both.end())->first.find("hoshiyomi_asagi_kioku_"), 0u);

      // Either uninstall takes only its own entry.
      ASSERT_EQ(uninstall(c.first), 1);
      auto left = entries();
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(left.begin()->second, std::string(c.second.folder) + '\0');
      // Reinstalled, the second keeps its key though today's is free again.
      ASSERT_EQ(install(c.second), 1);
      EXPECT_EQ(entries(), left);
      ASSERT_EQ(uninstall(c.second), 1);
      EXPECT_TRUE(entries().empty());
      EXPECT_EQ(p.store.openKeys(), 0);
    }
}

TEST_F(ProgramsEntryTest, AKeyOfAnotherProgramIsNeverTakenNorDeleted) {
  // Another program's entry under today's name, without an InstallLocation,
  // and one naming another folder.
  const std::string today = "software\\microsoft\\windows\\currentversion\\uninstall\\Hoshiyomi_AsagiNoKioku";
  StoreKey key;
  ASSERT_TRUE(Registry().CreateKey(kStoreCurrentUser, today.c_str(), &key));
  ASSERT_TRUE(Registry().SetValue(key, "DisplayName", kStoreText, "Other", 6));
  Registry().CloseKey(key);
  const size_t keys = platform.store.keys.size();
  ASSERT_EQ(WriteProgramsEntry(Entry("浅葱の記憶")), 1);
  EXPECT_EQ(Text(kKey, "DisplayName"), std::string("Other") + '\0');
  EXPECT_EQ(platform.store.keys.size(), keys + 1);  // ours beside it
  // An uninstall of a folder that no entry names succeeds, and must leave the foreign key alone.
  EXPECT_EQ(DeleteProgramsEntry("C:\\Elsewhere\\"), 1);
  EXPECT_EQ(DeleteProgramsEntry("c:\\g\\"), 1);  // folders are told apart without regard to case
  EXPECT_EQ(Text(kKey, "DisplayName"), std::string("Other") + '\0');
  EXPECT_EQ(platform.store.keys.size(), keys);

  // Every name the title may take held by other installations: no entry.
  for (int attempt = 0; attempt < kEntryKeyTries; ++attempt) {
    char name[kEntryKeyNameSize];
    // The tries are a fixed list of kEntryKeyTries names for one title. With an InstallLocation of
    // another folder in each, the write has no name left and returns 0 instead of taking one over.
    ProgramsEntryKeyNameTry("Hoshiyomi", "AsagiNoKioku", attempt, name);
    std::string path = "software\\microsoft\\windows\\currentversion\\uninstall\\" + std::string(name);
    ASSERT_TRUE(Registry().CreateKey(kStoreCurrentUser, path.c_str(), &key));
    ASSERT_TRUE(Registry().SetValue(key, "InstallLocation", kStoreText, "C:\\X\\", 6));
    Registry().CloseKey(key);
  }
  EXPECT_EQ(WriteProgramsEntry(Entry("浅葱の記憶")), 0);
  EXPECT_EQ(platform.store.openKeys(), 0);
}

// A set drops duplicates, so its size equals the number of tries exactly when all names differ.
// Try 0 is left out of the suffix check because it may be a plain name; from try 1 on, an
// underscore stands nine bytes from the end.
TEST(ProgramsEntryKeyName, EveryTryIsAnotherNameOfTheSameShape) {
  for (const char* bland : {"Hoshiyomi", "星詠み", "b"}) {
    std::set<std::string> names;
    for (int attempt = 0; attempt < kEntryKeyTries; ++attempt) {
      char name[kEntryKeyNameSize];
      ProgramsEntryKeyNameTry(bland, "AsagiNoKioku", attempt, name);
      EXPECT_LE(strlen(name), 63u);
      if (attempt > 0) {
        EXPECT_EQ(name[strlen(name) - 9], '_') << name;
      }
      names.insert(name);
    }
    EXPECT_EQ(names.size(), (size_t)kEntryKeyTries) << bland;
  }
}

}  // namespace
