/*
 * Drives the install log's create, append, read and free calls on an in-memory platform, comparing
 * exact bytes on the fake disk or the lines in the global LogLineTable. A write that fails ends
 * the program, which the tests catch through FatalOf as the message it would show. A read that
 * fails comes back as 0, an empty table and one message box. The table and the AllocateLogLine
 * hook are global and outlive a test, so what a test changes there has to be put back.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "install_log.h"
#include "messages.h"

namespace {

const char kLog[] = "C:\\Games\\Dexo\\instlog.txt";

struct InstallLogTest : ::testing::Test {
  FakePlatform platform;
  void SetUp() override { platform.files.AddFolder("C:\\Games\\Dexo"); }
  // Frees lines a test read and did not free, so the next test starts with an empty table. The
  // stream count covers the fatal ways out too: the log must be closed even when the program is
  // about to end.
  void TearDown() override {
    FreeLogLineTable();
    EXPECT_EQ(platform.files.openStreams(), 0);
  }
  // Copies the lines out as strings, so a comparison is by content and stays valid after the table
  // is freed.
  std::vector<std::string> Table() const {
    std::vector<std::string> lines;
    for (int i = 0; i < LogLineTable.count; ++i) lines.push_back(LogLineTable.line[i]);
    return lines;
  }
  // Tells whether exactly count boxes have been shown since the test began, each of them the
  // ownerless read-failure box. The count is cumulative, because nothing in these tests clears the
  // shown list.
  bool ShownReadFailure(size_t count) const {
    const auto& shown = platform.ui.shown;
    if (shown.size() != count) return false;
    for (const ShownMessage& m : shown)
      if (m.text != kMsgLogCannotRead || m.title != kTitleLogReadFailed || m.type != kMbOk || m.owner) return false;
    return true;
  }
};

TEST_F(InstallLogTest, CreateAndAppendWriteCrLfLinesToDisk) {
  CreateInstallLog(kLog);
  EXPECT_EQ(platform.files.FileBytes(kLog), "");
  AppendInstallLog(kLog, ":C:\\Games\\Dexo\\data\\");
  AppendInstallLog(kLog, "C:\\Games\\Dexo\\data\\表示.dat");
  // An empty line is not skipped: it becomes a bare CR LF, the third line of the expected bytes.
  AppendInstallLog(kLog, "");
  AppendInstallLog(kLog, ">ゲーム");
  EXPECT_EQ(platform.files.FileBytes(kLog),
            ":C:\\Games\\Dexo\\data\\\r\nC:\\Games\\Dexo\\data\\表示.dat\r\n\r\n>ゲーム\r\n");
  EXPECT_TRUE(platform.ui.shown.empty());
}

TEST_F(InstallLogTest, AnEarlierLogKeepsItsCompleteLinesAtTheTop) {
  // One character more than the 259 the reader accepts. Creating a log drops such a line and keeps
  // its neighbours, whereas ReadInstallLog refuses the whole log for it.
  const std::string longLine(260, 'x');
  const struct {
    const char* name;
    std::string earlier;
    std::string kept;
  } cases[] = {
      {"whole", ":C:\\G\\d\\\r\nC:\\G\\d\\a\r\n", ":C:\\G\\d\\\r\nC:\\G\\d\\a\r\n"},
      {"lf alone", "C:\\G\\a\nC:\\G\\b\n", "C:\\G\\a\nC:\\G\\b\n"},
      {"half a line from a process that was ended", "C:\\G\\a\r\nC:\\G\\b.d", "C:\\G\\a\r\n"},
      {"a line no installer writes", "C:\\G\\a\r\n" + longLine + "\r\nC:\\G\\b\r\n", "C:\\G\\a\r\nC:\\G\\b\r\n"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    platform.files.AddFile(kLog, c.earlier);
    CreateInstallLog(kLog);
    AppendInstallLog(kLog, "C:\\G\\new");
    // Kept lines retain the line ends they had, and only the new one is sure to end in CR LF. The
    // half line has to go first, or the append would join it into "C:\G\b.dC:\G\new".
    EXPECT_EQ(platform.files.FileBytes(kLog), c.kept + "C:\\G\\new\r\n") << c.name;
    EXPECT_EQ(LogLineTable.count, 0) << c.name;
  }
  EXPECT_TRUE(platform.ui.shown.empty());
}

TEST_F(InstallLogTest, ALineThatDoesNotReachTheDiskEndsTheProgram) {
  CreateInstallLog(kLog);
  AppendInstallLog(kLog, "C:\\G\\a");
  // "C:\G\b.d" and its CR LF take 10 bytes. Room for 9 holds the text and the CR but not the LF,
  // and that is as fatal as no room at all, since a reader would drop the unfinished line.
  const struct {
    long long space;
    const char* name;
  } cases[] = {{0, "nothing of the line"}, {3, "part of the line"}, {9, "the line without its line end"}};
  for (const auto& c : cases) {
    platform.files.diskSpace = c.space;
    EXPECT_EQ(platform.FatalOf([] { AppendInstallLog(kLog, "C:\\G\\b.d"); }), kMsgLogCannotCreate) << c.name;
  }
  // An earlier log that must be written anew, on a full disk.
  platform.files.AddFile(kLog, "C:\\G\\a\r\nC:\\G\\b");
  platform.files.diskSpace = 0;
  EXPECT_EQ(platform.FatalOf([] { CreateInstallLog(kLog); }), kMsgLogCannotCreate);
  EXPECT_EQ(LogLineTable.count, 0);
  EXPECT_EQ(platform.files.openStreams(), 0);
}

TEST_F(InstallLogTest, AppendCreatesAMissingLogWithItsLine) {
  AppendInstallLog(kLog, "?software\\Dexo\\Title");
  EXPECT_EQ(platform.files.FileBytes(kLog), "?software\\Dexo\\Title\r\n");
}

TEST_F(InstallLogTest, ALogThatCannotBeOpenedEndsTheProgram) {
  const char missingFolder[] = "C:\\Nowhere\\instlog.txt";
  EXPECT_EQ(platform.FatalOf([&] { CreateInstallLog(missingFolder); }), kMsgLogCannotCreate);
  EXPECT_EQ(platform.FatalOf([&] { AppendInstallLog(missingFolder, "x"); }), kMsgLogCannotCreate);
  platform.files.AddFile(kLog, "");
  // The fake's sets hold keys made by Key, not plain paths, so the path has to pass through it.
  platform.files.readOnly.insert(FakeFileSystem::Key(kLog));
  EXPECT_EQ(platform.FatalOf([&] { AppendInstallLog(kLog, "x"); }), kMsgLogCannotCreate);
}

// CR LF and LF both end a line, and the CR goes only when it stands right before the LF. A short
// last line without a line end is dropped without making the read fail.
TEST_F(InstallLogTest, ReadBackIsTheSameForEveryLineEnd) {
  const struct {
    const char* name;
    std::string stored;
    std::vector<std::string> lines;
  } cases[] = {
      {"cr lf", ":C:\\a\\\r\nC:\\a\\b.txt\r\n>Game\r\n", {":C:\\a\\", "C:\\a\\b.txt", ">Game"}},
      {"lf alone", ":C:\\a\\\nC:\\a\\b.txt\n>Game\n", {":C:\\a\\", "C:\\a\\b.txt", ">Game"}},
      {"last line without a line end is dropped", "C:\\a\\b.txt\r\nC:\\a\\c.txt", {"C:\\a\\b.txt"}},
      {"empty line is an empty entry", "\r\nC:\\x\r\n", {"", "C:\\x"}},
      {"lone cr stays in the line", "C:\\a\rb\r\n", {"C:\\a\rb"}},
      {"Shift-JIS names", "C:\\ソフト\\表示.txt\r\n", {"C:\\ソフト\\表示.txt"}},
      {"259 characters", std::string(259, 'x') + "\r\n", {std::string(259, 'x')}},
      {"empty log", "", {}},
  };
  for (const auto& c : cases) {
    platform.files.AddFile(kLog, c.stored);
    EXPECT_EQ(ReadInstallLog(kLog), 1) << c.name;
    EXPECT_EQ(Table(), c.lines) << c.name;
    FreeLogLineTable();
  }
  EXPECT_TRUE(platform.ui.shown.empty());
}

TEST_F(InstallLogTest, LogsThisInstallerNeverWroteAreRefused) {
  // Fills the table exactly. With one more complete line it is the log that is too long, and with
  // an unfinished line behind it, it is the log that is still accepted.
  std::string full;
  for (int i = 0; i < kLogLineLimit; ++i) full += "C:\\f\r\n";
  // One bad line refuses everything, even with good lines around it. The zero-byte case passes its
  // length, since a string made from the literal alone would stop at the first zero: 8 bytes for
  // the first line, 6 for the path, 3 for the two zeros and the x, 2 for the line end, 19 in all.
  const struct {
    const char* name;
    std::string stored;
  } cases[] = {
      {"a line of 260 characters", "C:\\a\r\n" + std::string(260, 'x') + "\r\nC:\\b\r\n"},
      {"a last line of 260 characters without a line end", "C:\\a\r\n" + std::string(260, 'x')},
      {"65,537 lines", full + "C:\\one too many\r\n"},
      // Found by fuzzing: the copy ended at the zero byte, so the uninstall
      // acted on, and wrote back, a line the log does not hold.
      {"a line with a zero byte", std::string("C:\\G\\a\r\nC:\\G\\b\0\0x\r\n", 19)},
  };
  // Rises by one for each refused log, because the boxes of earlier cases stay in the list.
  size_t boxes = 0;
  for (const auto& c : cases) {
    platform.files.AddFile(kLog, c.stored);
    EXPECT_EQ(ReadInstallLog(kLog), 0) << c.name;
    EXPECT_EQ(LogLineTable.count, 0) << c.name;
    EXPECT_TRUE(ShownReadFailure(++boxes)) << c.name;
    EXPECT_EQ(platform.files.openStreams(), 0) << c.name;
  }
  // The full table itself is a log like any other.
  platform.files.AddFile(kLog, full + "C:\\no line end");
  EXPECT_EQ(ReadInstallLog(kLog), 1);
  EXPECT_EQ(LogLineTable.count, kLogLineLimit);
}

int g_allocations;
// Only the third call returns null, so a log of four lines fails partway through, with copies
// already made that the refusal must not leave in the table.
void* FailThirdAllocation(size_t size) { return ++g_allocations == 3 ? 0 : malloc(size); }

TEST_F(InstallLogTest, ALineCopyThatCannotBeHadRefusesTheLog) {
  platform.files.AddFile(kLog, "C:\\a\r\nC:\\b\r\nC:\\c\r\nC:\\d\r\n");
  g_allocations = 0;
  AllocateLogLine = FailThirdAllocation;
  int result = ReadInstallLog(kLog);
  // Put back before the first check, because the hook is global and later reads would go through
  // the failing allocator.
  AllocateLogLine = malloc;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(LogLineTable.count, 0);
  EXPECT_TRUE(ShownReadFailure(1));
}

TEST_F(InstallLogTest, AMissingLogGivesTheMessageBoxAndAnEmptyTable) {
  platform.files.AddFile(kLog, "C:\\a\r\nC:\\b\r\n");
  ASSERT_EQ(ReadInstallLog(kLog), 1);
  FreeLogLineTable();
  platform.files.Remove(kLog);
  // A failing open must still bring the count to 0, or code looping up to it would treat stale
  // entries as lines of this log.
  LogLineTable.count = 2;  // whatever an earlier read left
  EXPECT_EQ(ReadInstallLog(kLog), 0);
  EXPECT_EQ(LogLineTable.count, 0);
  EXPECT_TRUE(ShownReadFailure(1));
}

}  // namespace
