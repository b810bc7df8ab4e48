#include <gtest/gtest.h>

#include "fake_file_system.h"

namespace {

// The fake stands for Windows in every native test of paths, so it must read
// Shift-JIS paths as Windows does.
TEST(FakeFileSystem, ShiftJisTrailBytesAreNeitherSeparatorsNorFolded) {
  FakeFileSystem files;
  files.AddFolder("C:\\");
  // 表 is 0x95 0x5C: its trail byte is no backslash.
  EXPECT_EQ(files.CreateFolder("C:\\\x95\x5c\x8e\xa6"), 1);
  EXPECT_EQ(files.CreateFolder("C:\\\x95\x5c\x8e\xa6\\sub"), 1);
  FileStream* f = files.Open("C:\\\x95\x5c\x8e\xa6\\a.txt", kOpenWrite);
  ASSERT_NE(f, nullptr);
  files.Close(f);
  FoundEntry entry;
  FolderSearch* search = files.FindFirst("C:\\\x95\x5c\x8e\xa6\\*.*", &entry);
  ASSERT_NE(search, nullptr);
  int found = 0;
  do found += std::string(entry.name) == "a.txt" || std::string(entry.name) == "sub";
  while (files.FindNext(search, &entry));
  files.FindClose(search);
  EXPECT_EQ(found, 2);

  // ア (0x83 0x41) is not ャ (0x83 0x61): only ASCII letters fold.
  files.AddFile("C:\\\x83\x41", "a");
  EXPECT_FALSE(files.HasFile("C:\\\x83\x61"));
  EXPECT_TRUE(files.HasFile("c:\\\x83\x41"));
}

}  // namespace
