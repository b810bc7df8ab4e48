/*
 * Tests CopyFolder, which takes the destination first and the source second, both ending in a
 * backslash. The source is listed in full before the first copy; then each file is logged and
 * copied in a progress window of its own. The tests compare the log, the windows and the fake disk
 * after successful, broken-off and fatal runs. Cases that need a clean disk build their own
 * FakePlatform and FakeProgressWindow, which hide the fixture's members of the same name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copy_buffer.h"
#include "folder_copy.h"
#include "install_fixture.h"
#include "messages.h"

namespace {

// The size of one copy chunk. Case sizes are written in terms of it, so they keep their place
// around the chunk borders.
const int MiB = kCopyBufferSize;

struct FolderCopyTest : InstallFixture {
  void SetUp() override {
    InstallFixture::SetUp();
    platform.files.AddFolder("D:\\data");
  }
};

TEST_F(FolderCopyTest, CopiesEveryFileAndLogsTheNewFolderBeforeItsFiles) {
  platform.files.AddFile("D:\\data\\b.dat", Bytes(1500, 'b'));
  platform.files.AddFile("D:\\data\\a.txt", "text\r\n");
  // One and a half chunks, so this file needs more than one pass of the copy loop.
  platform.files.AddFile("D:\\data\\ゲーム.bin", Bytes(3 * MiB / 2, 'c'));
  // No 0x5C trail byte: the fake lists a name from its last 0x5C on.
  platform.files.listingOrder["d:\\data"] = {"b.dat", "a.txt", "ゲーム.bin"};

  EXPECT_EQ(CopyFolder("C:\\game\\data\\", "D:\\data\\"), 1);

  // The folder line comes first and keeps its closing backslash; the files follow in listing
  // order, not sorted by name.
  EXPECT_EQ(LogLines(), (Lines{":C:\\game\\data\\", "C:\\game\\data\\b.dat", "C:\\game\\data\\a.txt",
                               "C:\\game\\data\\ゲーム.bin"}));
  for (const char* name : {"b.dat", "a.txt", "ゲーム.bin"})
    EXPECT_EQ(platform.files.FileBytes(std::string("C:\\game\\data\\") + name),
              platform.files.FileBytes(std::string("D:\\data\\") + name))
        << name;
  ASSERT_EQ(window.shown.size(), 3u);
  EXPECT_EQ(window.shown[0].paths, "D:\\data\\b.dat -> C:\\game\\data\\b.dat");
  for (const auto& w : window.shown) EXPECT_EQ(w.result, 1);
  EXPECT_EQ(platform.files.openStreams(), 0);
  EXPECT_EQ(platform.files.openSearches(), 0);
  // The listed names are released once the copy is over.
  EXPECT_EQ(FolderNameTable.count, 0);
}

TEST_F(FolderCopyTest, AnExistingDestinationGivesNoFolderLine) {
  platform.files.AddFolder("C:\\game\\data");
  platform.files.AddFile("D:\\data\\a", "1");
  EXPECT_EQ(CopyFolder("C:\\game\\data\\", "D:\\data\\"), 1);
  EXPECT_EQ(LogLines(), (Lines{"C:\\game\\data\\a"}));
}

TEST_F(FolderCopyTest, OnlyTheDestinationItselfIsLoggedNotItsNewParents) {
  platform.files.AddFile("D:\\data\\a", "1");
  // Both a and a\b are missing and get created, but just the full destination gets a colon line.
  EXPECT_EQ(CopyFolder("C:\\game\\a\\b\\", "D:\\data\\"), 1);
  EXPECT_TRUE(platform.files.HasFolder("C:\\game\\a"));
  EXPECT_EQ(LogLines(), (Lines{":C:\\game\\a\\b\\", "C:\\game\\a\\b\\a"}));
}

TEST_F(FolderCopyTest, AnEmptySourceFolderCopiesNothingButStillMakesTheDestination) {
  EXPECT_EQ(CopyFolder("C:\\game\\empty\\", "D:\\data\\"), 1);
  EXPECT_TRUE(platform.files.HasFolder("C:\\game\\empty"));
  // The folder is created and logged even though no file follows, so the log still accounts for
  // it.
  EXPECT_EQ(LogLines(), (Lines{":C:\\game\\empty\\"}));
  EXPECT_TRUE(window.shown.empty());
}

TEST_F(FolderCopyTest, AMissingSourceFolderEndsTheProgram) {
  EXPECT_EQ(platform.FatalOf([] { CopyFolder("C:\\game\\", "D:\\nothing\\"); }),
            "コピー元フォルダ\"D:\\nothing\\\"にアクセス出来ません。");
  EXPECT_EQ(LogLines(), Lines{});
}

TEST_F(FolderCopyTest, ASubfolderAnywhereInTheListingEndsTheProgramBeforeAnyCopy) {
  // The position of the subfolder matters: with sub last, a copy that started while still listing
  // would already have written a and b.
  const std::vector<std::string> orders[] = {
      {"sub", "a", "b"}, {"a", "sub", "b"}, {"a", "b", "sub"}};
  for (const auto& order : orders) {
    FakePlatform platform;
    // The constructor registers the window, so copies in this round are recorded here and not in
    // the fixture's window.
    FakeProgressWindow window;
    for (const char* f : {"C:", "C:\\", "C:\\game", "D:", "D:\\", "D:\\data", "D:\\data\\sub"})
      platform.files.AddFolder(f);
    platform.files.AddFile("D:\\data\\a", "1");
    platform.files.AddFile("D:\\data\\b", "2");
    platform.files.listingOrder["d:\\data"] = order;
    EXPECT_EQ(platform.FatalOf([] { CopyFolder("C:\\game\\", "D:\\data\\"); }), kMsgSubfolders) << order[0];
    EXPECT_TRUE(window.shown.empty()) << order[0];
    EXPECT_FALSE(platform.files.HasFile("C:\\game\\a")) << order[0];
    // The program ended with names still listed, and the table is global, so it is emptied before
    // the next order.
    FreeFolderNameTable();
  }
}

TEST_F(FolderCopyTest, ABrokenOffCopyLogsItsFileAndCopiesNothingAfterIt) {
  const struct {
    const char* what;
    bool closedBeforeTimer;
    bool sourceUnopenable;
  } cases[] = {
      {"window closed before its timer", true, false},
      {"source cannot be opened: told, then the window ends", false, true},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    FakeProgressWindow window;
    for (const char* f : {"C:", "C:\\", "C:\\game", "C:\\game\\data", "D:", "D:\\", "D:\\data"})
      platform.files.AddFolder(f);
    platform.files.AddFile(InstallLogPath, "");
    for (const char* n : {"a", "b", "c"}) platform.files.AddFile(std::string("D:\\data\\") + n, n);
    // A read-only file of an earlier installation where b goes.
    platform.files.AddFile("C:\\game\\data\\b", "old");
    platform.files.readOnly.insert(FakeFileSystem::Key("C:\\game\\data\\b"));
    // Windows count from 0, so 1 is the copy of b: a is finished and c has not begun.
    if (c.closedBeforeTimer) window.closedBeforeTimer.insert(1);
    if (c.sourceUnopenable) platform.files.unopenable.insert(FakeFileSystem::Key("D:\\data\\b"));

    EXPECT_EQ(CopyFolder("C:\\game\\data\\", "D:\\data\\"), 0) << c.what;

    // The line for b is there although nothing was copied, because a file is logged before its
    // window runs. c has no line.
    EXPECT_EQ(platform.files.FileBytes(InstallLogPath), "C:\\game\\data\\a\r\nC:\\game\\data\\b\r\n") << c.what;
    EXPECT_EQ(platform.files.FileBytes("C:\\game\\data\\b"), "old") << c.what;
    // The read-only mark is gone although b kept its old bytes.
    // FailuresInsideTheWindowEndTheProgramNamingTheFile shows the mark still blocking the window's
    // own copy, so it is cleared after the window has returned.
    EXPECT_EQ(platform.files.readOnly.count(FakeFileSystem::Key("C:\\game\\data\\b")), 0u) << c.what;
    EXPECT_FALSE(platform.files.HasFile("C:\\game\\data\\c")) << c.what;
    ASSERT_EQ(window.shown.size(), 2u) << c.what;
    EXPECT_EQ(window.shown[1].positions, std::vector<int>{}) << c.what;  // an empty bar
    EXPECT_EQ(FolderNameTable.count, 0) << c.what;
  }
}

TEST_F(FolderCopyTest, FilesAreCopiedInChunksOfTheBufferWithTheBarPerChunk) {
  // Percentages are rounded down: with one and a half chunks the first pass reaches 1 / 1.5, shown
  // as 66, and the second 100. A pass that fills the buffer leads to another one, so one full
  // chunk gives 100 twice, the second time with nothing read. An empty file takes one pass and
  // stays at 0.
  const struct {
    size_t size;
    std::vector<int> positions;  // the 0 before the loop, then one per pass
  } cases[] = {
      {0, {0, 0}},
      {1000, {0, 100}},
      {(size_t)MiB - 1, {0, 100}},
      {(size_t)MiB, {0, 100, 100}},
      {(size_t)MiB + MiB / 2, {0, 66, 100}},
      {(size_t)2 * MiB, {0, 50, 100, 100}},  // one extra pass reads nothing
      {(size_t)3 * MiB + MiB / 2, {0, 28, 57, 85, 100}},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    FakeProgressWindow window;
    for (const char* f : {"C:", "C:\\", "C:\\game", "D:", "D:\\", "D:\\data"}) platform.files.AddFolder(f);
    std::string bytes = Bytes(c.size, 'x');
    platform.files.AddFile("D:\\data\\f", bytes);

    EXPECT_EQ(CopyFolder("C:\\game\\", "D:\\data\\"), 1) << c.size;

    EXPECT_TRUE(platform.files.HasFile("C:\\game\\f")) << c.size;
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of file content.
    EXPECT_TRUE(platform.files.FileBytes("C:\\game\\f") == bytes) << c.size;
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0].positions, c.positions) << c.size;
    // The first position is set before the loop, so it is not a pass.
    int passes = (int)c.positions.size() - 1;
    EXPECT_EQ(window.shown[0].repaints, passes) << c.size;
    EXPECT_EQ(platform.system.pauses, passes) << c.size;  // a 1 ms sleep before every chunk
    EXPECT_EQ(platform.files.openStreams(), 0) << c.size;
  }
}

TEST_F(FolderCopyTest, FailuresInsideTheWindowEndTheProgramNamingTheFile) {
  const struct {
    const char* what;
    long long diskSpace;
    int readErrorAt;  // -1: none
    bool destinationReadOnly;
    std::string message;
  } cases[] = {
      {"read error on the first read", -1, 0, false, "ファイル\"D:\\data\\f\"が読み込めません。"},
      {"read error after a full chunk", -1, MiB, false, "ファイル\"D:\\data\\f\"が読み込めません。"},
      {"read error inside a chunk", -1, MiB + 10, false, "ファイル\"D:\\data\\f\"が読み込めません。"},
      {"disk full", MiB + 5, -1, false, "ファイルが書き込めません。空き容量が足りません。"},
      {"destination cannot be created", -1, -1, true, "ファイル\"C:\\game\\f\"が作れません。"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    FakeProgressWindow window;
    for (const char* f : {"C:", "C:\\", "C:\\game", "D:", "D:\\", "D:\\data"}) platform.files.AddFolder(f);
    platform.files.AddFile(InstallLogPath, "");
    // Two full chunks and 3 bytes, so the failures placed at MiB, MiB + 5 and MiB + 10 strike
    // after the first chunk has been copied.
    platform.files.AddFile("D:\\data\\f", Bytes(2 * MiB + 3, 'r'));
    platform.files.AddFile("D:\\data\\g", "after");
    platform.files.listingOrder["d:\\data"] = {"f", "g"};
    platform.files.diskSpace = c.diskSpace;
    if (c.readErrorAt >= 0) platform.files.readErrorAt[FakeFileSystem::Key("D:\\data\\f")] = c.readErrorAt;
    // An old read-only file in the way makes the fake refuse to open the destination for writing.
    if (c.destinationReadOnly) {
      platform.files.AddFile("C:\\game\\f", "old");
      platform.files.readOnly.insert(FakeFileSystem::Key("C:\\game\\f"));
    }
    EXPECT_EQ(platform.FatalOf([] { CopyFolder("C:\\game\\", "D:\\data\\"); }), c.message) << c.what;
    // g is listed after f, so its absence shows that the failure ended the whole run and not just
    // one file.
    EXPECT_FALSE(platform.files.HasFile("C:\\game\\g")) << c.what;
    // Logged before its copy began: the uninstall finds the partial file.
    EXPECT_EQ(platform.files.FileBytes(InstallLogPath), "C:\\game\\f\r\n") << c.what;
    FreeFolderNameTable();
  }
}

TEST_F(FolderCopyTest, OverlongJoinedPathsEndTheProgramNamingThePath) {
  // The source path has 8 + 250 = 258 bytes and fits. The destination folder has 8 + 10 + 1 = 19,
  // so the joined path of 269 is the one refused.
  std::string longName(250, 'n');
  platform.files.AddFile("D:\\data\\" + longName, "1");
  std::string destination = "C:\\game\\" + std::string(10, 'd') + "\\";
  EXPECT_EQ(platform.FatalOf([&] { CopyFolder(destination.c_str(), "D:\\data\\"); }),
            "パス\"" + destination + longName + "\"が長すぎます。");
  EXPECT_TRUE(window.shown.empty());

  // A folder line that would not fit the log's lines.
  std::string deep = "C:\\" + std::string(255, 'd') + "\\";  // 259 bytes
  // The path alone has 3 + 255 + 1 = 259 bytes and would fit, but the colon in front of a folder
  // line makes 260.
  EXPECT_EQ(platform.FatalOf([&] { CopyFolder(deep.c_str(), "D:\\data\\"); }),
            "パス\"" + deep + "\"が長すぎます。");
  // The length is checked before the folder is created, so no folder is left that the log does not
  // name.
  EXPECT_FALSE(platform.files.HasFolder(deep));
}

TEST_F(FolderCopyTest, AFolderOfMoreThan65536FilesEndsTheProgram) {
  std::vector<std::string> names;
  // The names run from 0 to 65535, which is exactly 65536 entries.
  for (int i = 0; i < kFolderNameLimit; ++i) names.push_back(std::to_string(i));
  // Exactly the limit is listed; the names are not there, so the first
  // window sits idle, is closed, and the copy ends.
  platform.files.listingOrder["d:\\data"] = names;
  EXPECT_EQ(CopyFolder("C:\\game\\", "D:\\data\\"), 0);
  EXPECT_EQ(window.shown.size(), 1u);

  names.push_back("one too many");
  platform.files.listingOrder["d:\\data"] = names;
  EXPECT_EQ(platform.FatalOf([] { CopyFolder("C:\\game\\", "D:\\data\\"); }),
            "コピー元フォルダ\"D:\\data\\\"のファイルが多すぎます（65536個まで）。");
  // Still the one window of the first call: the extra name is refused while listing, before any
  // copy starts.
  EXPECT_EQ(window.shown.size(), 1u);
}

}  // namespace
