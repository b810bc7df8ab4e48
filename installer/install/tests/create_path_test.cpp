#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "code_page.h"
#include "create_path.h"
#include "fake_platform.h"

namespace {

struct CreatePathTest : ::testing::Test {
  FakePlatform platform;
  void SetUp() override {
    // The drive as Windows reports it: both C: and C:\ exist.
    platform.files.AddFolder("C:");
    platform.files.AddFolder("C:\\");
  }
};

// Records each folder creation. The fake finds a parent folder by the last
// 0x5C byte, which is wrong for double-byte names, so those skip its test.
struct RecordingFiles : FakeFileSystem {
  std::vector<std::string> created;
  int CreateFolder(const char* path) override {
    created.push_back(path);
    for (const char* p = path; *p; ++p)
      if ((unsigned char)*p >= 0x80) {
        if (folders.count(Key(path)) || files.count(Key(path))) return 0;
        AddFolder(path);
        return 1;
      }
    return FakeFileSystem::CreateFolder(path);
  }
};

TEST(CreatePath, CreatesEachMissingPartAndStepsOverDoubleByteCharacters) {
  const struct {
    const char* path;
    int result;
    std::vector<std::string> created;  // the creations asked for, in order
  } cases[] = {
      {"C:\\a\\b\\", 1, {"C:\\a", "C:\\a\\b"}},
      {"C:\\a\\b", 1, {"C:\\a", "C:\\a\\b"}},
      {"C:\\old\\b", 1, {"C:\\old\\b"}},
      // 表 ends in 0x5C, so does ソ: no folder is cut off at their trail bytes.
      {"C:\\表示\\ソフト\\", 1, {"C:\\表示", "C:\\表示\\ソフト"}},
      {"C:\\ソ\\表", 1, {"C:\\ソ", "C:\\ソ\\表"}},
      // The first, empty part can be neither found nor created.
      {"\\a\\b", 0, {}},
      // A share's root is no folder to make; the folders below it are.
      {"\\\\server\\share\\表\\b", 1, {"\\\\server\\share\\表", "\\\\server\\share\\表\\b"}},
      {"\\\\server\\share\\", 1, {}},
      {"\\\\server\\share", 1, {}},
      {"\\\\server", 0, {}},
      {"\\\\\\share\\a", 0, {}},
      {"", 0, {}},
      // A file in the way: the part below it cannot be made, the one above stays.
      {"C:\\new\\file\\x", 0, {"C:\\new", "C:\\new\\file\\x"}},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    RecordingFiles files;
    UseFiles(&files);
    for (const char* f : {"C:", "C:\\", "C:\\old"}) files.AddFolder(f);
    files.AddFile("C:\\new\\file", "");
    EXPECT_EQ(CreatePath(c.path), c.result) << c.path;
    EXPECT_EQ(files.created, c.created) << c.path;
    for (size_t i = 0; i + (c.result ? 0 : 1) < c.created.size(); ++i)
      EXPECT_TRUE(files.HasFolder(c.created[i])) << c.path << ": " << c.created[i];
  }
}

TEST_F(CreatePathTest, ExistingPartsAreNeverCreatedAgain) {
  // The fake refuses to create a folder that exists, so a 1 shows each
  // existing part was passed over.
  platform.files.AddFolder("C:\\a");
  EXPECT_EQ(CreatePath("C:\\a\\b\\"), 1);
  EXPECT_TRUE(platform.files.HasFolder("C:\\a\\b"));
  EXPECT_EQ(CreatePath("C:\\a\\b\\"), 1);
}

TEST_F(CreatePathTest, AFailedCreationEndsTheWalk) {
  platform.files.failCreateFolder = true;
  EXPECT_EQ(CreatePath("C:\\a\\b"), 0);
  EXPECT_FALSE(platform.files.HasFolder("C:\\a"));
}

TEST_F(CreatePathTest, ALeadByteAtTheEndIsNotSteppedPast) {
  // A lone lead byte before the zero byte: the walk must stop on the zero.
  char* path = new char[5];
  memcpy(path, "C:\\\x95", 5);
  EXPECT_EQ(CreatePath(path), 1);
  EXPECT_TRUE(platform.files.HasFolder("C:\\\x95"));
  delete[] path;
}

TEST_F(CreatePathTest, APathTooLongForAFolderIsRefused) {
  std::string path = "C:\\" + std::string(257, 'a');  // 260 bytes
  EXPECT_EQ(CreatePath(path.c_str()), 0);
  EXPECT_FALSE(platform.files.HasFolder(path));
}

TEST(ShiftJisCodePage, LeadBytesAreTheTwoRangesOfCodePage932) {
  CodePage* cp = ShiftJisCodePage();
  const struct {
    unsigned char byte;
    int lead;
  } cases[] = {{0x40, 0}, {0x5C, 0}, {0x7F, 0}, {0x80, 0}, {0x81, 1}, {0x9F, 1}, {0xA0, 0},
               {0xB1, 0}, {0xDF, 0}, {0xE0, 1}, {0xFC, 1}, {0xFD, 0}, {0xFF, 0}};
  for (const auto& c : cases) EXPECT_EQ(cp->IsLeadByte(c.byte), c.lead) << (int)c.byte;
  EXPECT_EQ(&CurrentCodePage(), cp);  // whatever the system's code page
}

}  // namespace
