/*
 * Runs the install log's create, append, read and replace calls against a fake platform whose
 * disk, faults and message boxes the tests set and inspect. The fixture gives each test a fresh
 * platform, but the line table and the allocation hooks are globals, so a test that fills or
 * changes them has to put them back. Failure shows in two ways: create and append end the program,
 * and FatalOf hands back the message, while read and replace return 0, read with a message box as
 * well.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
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
  void TearDown() override {
    // A test that ends early can leave lines behind; freeing them here keeps them out of the next
    // test.
    FreeLogLineTable();
    EXPECT_EQ(platform.files.openStreams(), 0);
  }
  std::vector<std::string> Table() const {
    std::vector<std::string> lines;
    for (int i = 0; i < LogLineTable.count; ++i) lines.push_back(LogLineTable.line[i]);
    return lines;
  }
  // The count covers all boxes shown so far, so a test with several cases either raises it each
  // time or clears the list.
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
  // An empty text is still a line: it adds a bare CR LF.
  AppendInstallLog(kLog, "");
  AppendInstallLog(kLog, ">ゲーム");
  EXPECT_EQ(platform.files.FileBytes(kLog),
            ":C:\\Games\\Dexo\\data\\\r\nC:\\Games\\Dexo\\data\\表示.dat\r\n\r\n>ゲーム\r\n");
  EXPECT_TRUE(platform.ui.shown.empty());
}

TEST_F(InstallLogTest, AnEarlierLogKeepsItsCompleteLinesAtTheTop) {
  // One character more than the 259 a line may have. Create drops such a line and keeps its
  // neighbours, whereas ReadInstallLog refuses the whole log.
  const std::string longLine(260, 'x');
  const struct {
    const char* name;
    std::string earlier;
    std::string kept;
    int keptLines;
  } cases[] = {
      {"whole", ":C:\\G\\d\\\r\nC:\\G\\d\\a\r\n", ":C:\\G\\d\\\r\nC:\\G\\d\\a\r\n", 2},
      {"lf alone", "C:\\G\\a\nC:\\G\\b\n", "C:\\G\\a\nC:\\G\\b\n", 2},
      {"half a line from a process that was ended", "C:\\G\\a\r\nC:\\G\\b.d", "C:\\G\\a\r\n", 1},
      {"a line no installer writes", "C:\\G\\a\r\n" + longLine + "\r\nC:\\G\\b\r\n", "C:\\G\\a\r\nC:\\G\\b\r\n", 2},
      {"empty", "", "", 0},
  };
  for (bool windows98 : {false, true}) {
    platform.files.windows98 = windows98;
    for (const auto& c : cases) {
      platform.files.AddFile(kLog, c.earlier);
      CreateInstallLog(kLog);
      EXPECT_EQ(EarlierLogLineCount, c.keptLines) << c.name;
      AppendInstallLog(kLog, "C:\\G\\new");
      EXPECT_EQ(platform.files.FileBytes(kLog), c.kept + "C:\\G\\new\r\n") << c.name;
      // Create reads the earlier log through the same global table and must leave it empty for the
      // next reader.
      EXPECT_EQ(LogLineTable.count, 0) << c.name;
      EXPECT_EQ(platform.files.files.size(), 1u) << c.name << ": a file beside the log";
    }
  }
  // The count must fall back to 0 when there is no earlier log, not keep the last case's value.
  platform.files.Remove(kLog);
  CreateInstallLog(kLog);
  EXPECT_EQ(EarlierLogLineCount, 0);
  EXPECT_TRUE(platform.ui.shown.empty());
}

TEST_F(InstallLogTest, ALineThatDoesNotReachTheDiskEndsTheProgram) {
  CreateInstallLog(kLog);
  AppendInstallLog(kLog, "C:\\G\\a");
  const struct {
    long long space;
    const char* name;
  } cases[] = {{0, "nothing of the line"}, {3, "part of the line"}, {9, "the line without its line end"}};
  // The line needs 10 bytes, 8 of text and CR LF. With 9 free only the LF is missing, and that too
  // must count as a failure, since a line without its end is dropped when the log is read.
  for (const auto& c : cases) {
    platform.files.diskSpace = c.space;
    EXPECT_EQ(platform.FatalOf([] { AppendInstallLog(kLog, "C:\\G\\b.d"); }), kMsgDiskFull) << c.name;
  }
  // An earlier log that must be written anew, on a full disk.
  platform.files.AddFile(kLog, "C:\\G\\a\r\nC:\\G\\b");
  // The last line has no line end, so create must rewrite the log without it. The failure is
  // reported as a log that cannot be created, not as a full disk, and leaves neither table nor
  // stream behind.
  platform.files.diskSpace = 0;
  EXPECT_EQ(platform.FatalOf([] { CreateInstallLog(kLog); }), kMsgLogCannotCreate);
  EXPECT_EQ(LogLineTable.count, 0);
  EXPECT_EQ(platform.files.openStreams(), 0);
}

TEST_F(InstallLogTest, AnEarlierLogThatCannotBeReadIsNotEmptied) {
  platform.files.AddFile(kLog, "C:\\G\\a\r\n");
  // The log exists but cannot be opened. Taking that for a missing log would empty it and lose the
  // record of what was installed.
  platform.files.unopenable.insert(FakeFileSystem::Key(kLog));
  EXPECT_EQ(platform.FatalOf([] { CreateInstallLog(kLog); }), kMsgLogCannotCreate);
  EXPECT_EQ(platform.files.FileBytes(kLog), "C:\\G\\a\r\n");
}

const char kOldLog[] = "C:\\G\\a\r\nC:\\G\\b\r\n>Game\r\n";
const char kNewLog[] = "C:\\G\\b\r\n";

// Replaces kOldLog by kNewLog; the result.
int ReplaceOldByNew() {
  char line[] = "C:\\G\\b";
  // A null entry is passed over: it counts among the 2 but writes nothing, so the result is the
  // one line of kNewLog.
  char* lines[] = {nullptr, line};
  return ReplaceInstallLog(kLog, lines, 2);
}

TEST_F(InstallLogTest, AReplaceKilledAtAnyMomentLeavesTheOldLogOrTheNewOne) {
  for (bool windows98 : {false, true}) {
    bool finished = false;
    // Each round lets one more file change happen before the kill, starting at none, until a
    // replace gets through. That way every point between two changes is tried once on each kind of
    // Windows.
    for (int changes = 0; !finished; ++changes) {
      SCOPED_TRACE(std::string(windows98 ? "Windows 98" : "Windows NT") + ", killed after changes: " +
                   std::to_string(changes));
      platform.files.files.clear();
      platform.files.AddFile(kLog, kOldLog);
      platform.files.windows98 = windows98;
      platform.files.changesUntilKill = changes;
      try {
        finished = ReplaceOldByNew() == 1;
      } catch (const FakeKill&) {
      }
      // Takes the kill away again, since the checks below change files themselves.
      platform.files.changesUntilKill = -1;
      // Windows closes the handles of a process that ends; the fake has to be told.
      platform.files.CloseAllStreams();
      // Bounds the loop: a replace that never finished would otherwise keep the test running for
      // ever.
      ASSERT_TRUE(changes < 20);
      // The next start reads whichever log stands, and what was left beside it can go.
      ASSERT_EQ(ReadInstallLog(kLog), 1);
      FreeLogLineTable();
      std::string bytes = platform.files.FileBytes(kLog);
      EXPECT_TRUE(bytes == kOldLog || bytes == kNewLog) << bytes;
      if (finished) {
        EXPECT_EQ(bytes, kNewLog);
      }
      EXPECT_EQ(DeleteLogLeftovers(kLog), 1);
      EXPECT_EQ(platform.files.files.size(), 1u);
      EXPECT_EQ(platform.files.FileBytes(kLog), bytes);
    }
  }
  EXPECT_TRUE(platform.ui.shown.empty());
}

TEST_F(InstallLogTest, AReplaceThatCannotBeDoneLeavesTheOldLog) {
  const std::string fresh = "C:\\Games\\Dexo\\instlog.new";
  const std::string old = "C:\\Games\\Dexo\\instlog.old";
  const struct {
    const char* name;
    bool windows98;
    // Sets up one fault on the case's own disk. In the first case 5 bytes are free, but kNewLog
    // needs 8.
    std::function<void(FakeFileSystem&)> fault;
  } cases[] = {
      {"a full disk", false, [](FakeFileSystem& f) { f.diskSpace = 5; }},
      {"no temporary file", false, [&](FakeFileSystem& f) { f.unopenable.insert(FakeFileSystem::Key(fresh)); }},
      {"the log held open", false, [](FakeFileSystem& f) { f.heldOpen.insert(FakeFileSystem::Key(kLog)); }},
      {"the log cannot step aside", true, [](FakeFileSystem& f) { f.unrenamable.insert(FakeFileSystem::Key(kLog)); }},
      {"the new log cannot take its name", true,
       [&](FakeFileSystem& f) { f.unrenamable.insert(FakeFileSystem::Key(fresh)); }},
      {"an old log that stays", true, [&](FakeFileSystem& f) {
         // The log steps aside to this name, so a file that cannot be removed from it blocks the
         // replace.
         f.AddFile(old, "x");
         f.undeletable.insert(FakeFileSystem::Key(old));
       }},
  };
  for (const auto& c : cases) {
    FakePlatform p;
    p.files.AddFolder("C:\\Games\\Dexo");
    p.files.AddFile(kLog, kOldLog);
    p.files.windows98 = c.windows98;
    c.fault(p.files);
    EXPECT_EQ(ReplaceOldByNew(), 0) << c.name;
    EXPECT_EQ(p.files.FileBytes(kLog), kOldLog) << c.name;
    // The half-made new log must be gone even though the replace failed.
    EXPECT_FALSE(p.files.HasFile(fresh)) << c.name;
    EXPECT_EQ(p.files.openStreams(), 0) << c.name;
  }
  // Each case's platform had taken the fixture's place and is destroyed by now, so the fixture's
  // must be put back.
  platform.Install();
}

TEST_F(InstallLogTest, AReadOnlyLogIsReplacedToo) {
  for (bool windows98 : {false, true}) {
    platform.files.AddFile(kLog, kOldLog);
    // The same attribute makes AppendInstallLog end the program, but a replace has to get past it.
    platform.files.readOnly.insert(FakeFileSystem::Key(kLog));
    platform.files.windows98 = windows98;
    EXPECT_EQ(ReplaceOldByNew(), 1);
    EXPECT_EQ(platform.files.FileBytes(kLog), kNewLog);
  }
}

TEST_F(InstallLogTest, AppendCreatesAMissingLogWithItsLine) {
  AppendInstallLog(kLog, "?software\\Dexo\\Title");
  EXPECT_EQ(platform.files.FileBytes(kLog), "?software\\Dexo\\Title\r\n");
}

TEST_F(InstallLogTest, ALogThatCannotBeOpenedEndsTheProgram) {
  const char missingFolder[] = "C:\\Nowhere\\instlog.txt";
  EXPECT_EQ(platform.FatalOf([&] { CreateInstallLog(missingFolder); }), kMsgLogCannotCreate);
  // Append reports a log it cannot open with create's message; the disk-full one is for a line
  // that was not written whole.
  EXPECT_EQ(platform.FatalOf([&] { AppendInstallLog(missingFolder, "x"); }), kMsgLogCannotCreate);
  platform.files.AddFile(kLog, "");
  platform.files.readOnly.insert(FakeFileSystem::Key(kLog));
  EXPECT_EQ(platform.FatalOf([&] { AppendInstallLog(kLog, "x"); }), kMsgLogCannotCreate);
}

TEST_F(InstallLogTest, ReadBackIsTheSameForEveryLineEnd) {
  const struct {
    const char* name;
    std::string stored;
    // Only LF ends a line, and a CR right before it goes with it; a CR elsewhere belongs to the
    // text.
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
  const struct {
    const char* name;
    // The zero-byte case gives its length, 19, because the literal would otherwise end at the
    // first zero: 8 bytes for the first line, then 6 of text, two zeros, "x" and CR LF.
    std::string stored;
  } cases[] = {
      {"a line of 260 characters", "C:\\a\r\n" + std::string(260, 'x') + "\r\nC:\\b\r\n"},
      {"a last line of 260 characters without a line end", "C:\\a\r\n" + std::string(260, 'x')},
      // Found by fuzzing: the copy ended at the zero byte, so the uninstall
      // acted on, and wrote back, a line the log does not hold.
      {"a line with a zero byte", std::string("C:\\G\\a\r\nC:\\G\\b\0\0x\r\n", 19)},
  };
  // The boxes are not cleared between cases, so one more is expected each time.
  size_t boxes = 0;
  for (const auto& c : cases) {
    platform.files.AddFile(kLog, c.stored);
    EXPECT_EQ(ReadInstallLog(kLog), 0) << c.name;
    EXPECT_EQ(LogLineTable.count, 0) << c.name;
    EXPECT_TRUE(ShownReadFailure(++boxes)) << c.name;
    EXPECT_EQ(platform.files.openStreams(), 0) << c.name;
  }
}

TEST_F(InstallLogTest, ALogOfTenFullFileListsAndMoreReadsWhole) {
  const int lines = 10 * 65536 + 100;
  std::string text;
  for (int i = 0; i < lines; ++i) text += "C:\\G\\" + std::to_string(i) + "\r\n";
  platform.files.AddFile(kLog, text + "C:\\no line end");
  ASSERT_EQ(ReadInstallLog(kLog), 1);
  ASSERT_EQ(LogLineTable.count, lines);
  EXPECT_STREQ(LogLineTable.line[lines - 1], ("C:\\G\\" + std::to_string(lines - 1)).c_str());
  // The unfinished last line is not in the count; this flag alone tells that it was there.
  EXPECT_EQ(LogLineTable.cut, 1);
}

// Counts the calls of whichever hook is in use. The hooks are plain function pointers and carry no
// state, so the count is global and is set to 0 before each run.
int g_allocations;
void* FailThirdAllocation(size_t size) { return ++g_allocations == 3 ? 0 : malloc(size); }
// Like realloc, a failure leaves the old table allocated, so the reader still has to free it and
// its lines. Only the second call fails, which is why the big log has enough lines to grow the
// table twice.
void* FailSecondGrowth(void* table, size_t size) { return ++g_allocations == 2 ? 0 : realloc(table, size); }

TEST_F(InstallLogTest, MemoryThatCannotBeHadRefusesTheLogAndKeepsItAsItIs) {
  std::string big;
  for (int i = 0; i < 5000; ++i) big += "C:\\G\\f\r\n";
  const struct {
    const char* name;
    std::string stored;
    void* (*allocate)(size_t);
    void* (*resize)(void*, size_t);
  } cases[] = {
      {"a line copy", "C:\\a\r\nC:\\b\r\nC:\\c\r\nC:\\d\r\n", FailThirdAllocation, realloc},
      {"a larger table", big, malloc, FailSecondGrowth},
      // A reinstall must not write back the lines it could read: the rest would be lost.
      {"a line copy of a cut log", "C:\\a\r\nC:\\b\r\nC:\\c\r\nC:\\d", FailThirdAllocation, realloc},
  };
  for (const auto& c : cases) {
    platform.files.AddFile(kLog, c.stored);
    g_allocations = 0;
    AllocateLogLine = c.allocate;
    ResizeLogTable = c.resize;
    int result = ReadInstallLog(kLog);
    bool told = ShownReadFailure(1);
    platform.ui.shown.clear();
    // Starts the count again so that create meets the same failure in its own read of the log.
    g_allocations = 0;
    std::string fatal = platform.FatalOf([] { CreateInstallLog(kLog); });
    // The hooks go back before the checks, so nothing after this point runs with a failing
    // allocator.
    AllocateLogLine = malloc;
    ResizeLogTable = realloc;
    EXPECT_EQ(result, 0) << c.name;
    EXPECT_EQ(LogLineTable.count, 0) << c.name;
    EXPECT_TRUE(told) << c.name;
    EXPECT_EQ(fatal, kMsgLogCannotCreate) << c.name;
    EXPECT_EQ(platform.files.FileBytes(kLog), c.stored) << c.name;
    platform.ui.shown.clear();
  }
}

TEST_F(InstallLogTest, AMissingLogGivesTheMessageBoxAndAnEmptyTable) {
  platform.files.AddFile(kLog, "C:\\a\r\nC:\\b\r\n");
  ASSERT_EQ(ReadInstallLog(kLog), 1);
  FreeLogLineTable();
  platform.files.Remove(kLog);
  // The table is already freed, so no lines stand behind this 2. A failed read must set it to 0,
  // or a caller would walk entries that do not exist.
  LogLineTable.count = 2;  // whatever an earlier read left
  EXPECT_EQ(ReadInstallLog(kLog), 0);
  EXPECT_EQ(LogLineTable.count, 0);
  EXPECT_TRUE(ShownReadFailure(1));
}

}  // namespace
