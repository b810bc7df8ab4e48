/*
 * Runs UninstallGame on an in-memory file system and registry and checks what is deleted, in what
 * order, and what the log and the record hold afterwards. The fixture puts watched versions of
 * both in place, which note each deletion. A test lays out files, a log and a record; the record's
 * gamedir leads the uninstall to the log, and the log names what may go. One unacceptable line
 * refuses the whole log before anything is deleted. A logged file that cannot be deleted keeps the
 * log and the record, so that a later uninstall can finish.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "install_log.h"
#include "install_record.h"
#include "install_settings.h"
#include "installer_state.h"
#include "messages.h"
#include "programs_entry.h"
#include "uninstall.h"

namespace {

// Every deletion, of files, folders, values and keys, in the order made.
std::vector<std::string> g_deletions;

// A deletion is noted before it is tried, so one that fails is in the list too. The in-memory file
// system still does the work and gives the result.
class WatchedFiles : public FakeFileSystem {
 public:
  int DeleteFile(const char* path) override {
    g_deletions.push_back(std::string("file ") + path);
    return FakeFileSystem::DeleteFile(path);
  }
  int RemoveFolder(const char* path) override {
    g_deletions.push_back(std::string("folder ") + path);
    return FakeFileSystem::RemoveFolder(path);
  }
};

// As with the files, attempts are noted: deleting the value madedir, which the record of these
// tests does not hold, still appears in the expected lists.
class WatchedStore : public FakeStore {
 public:
  int DeleteValue(StoreKey key, const char* name) override {
    g_deletions.push_back(std::string("value ") + name);
    return FakeStore::DeleteValue(key, name);
  }
  int DeleteKey(StoreKey key, const char* path) override {
    g_deletions.push_back(std::string("key ") + path);
    return FakeStore::DeleteKey(key, path);
  }
};

const char kGame[] = "C:\\Games\\Dexo\\";
const char kLog[] = "C:\\Games\\Dexo\\instlog.txt";
const char kMenu[] = "C:\\Menu\\Programs";

struct UninstallTest : ::testing::Test {
  FakePlatform platform;
  WatchedFiles files;
  WatchedStore store;

  void SetUp() override {
    UseFiles(&files);
    UseStore(&store);
    g_deletions.clear();
    // The path is a global and would carry over from the test before.
    InstallLogPath[0] = 0;
    strcpy(BrandKeyPath, "software\\Dexo");
    strcpy(RecordKeyPath, "software\\Dexo\\Title");
    files.AddFolder("C:\\Games");
    files.AddFolder(kGame);
    files.AddFolder(kMenu);
    // The Start-menu folders of the game are P\Maker\Game and P\Maker.
    WriteRecordValue(kMenu, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs");
    strcpy(InstallSettings.maker, "Maker");
    strcpy(InstallSettings.caption, "Game");
  }
  // Holds for refused and failed uninstalls as well: whatever was opened has been closed by the
  // end of the test.
  void TearDown() override {
    EXPECT_EQ(files.openStreams(), 0);
    EXPECT_EQ(store.openKeys(), 0);
  }

  // The folder is a parameter so that a test can plant an unusable one. The value madedir is not
  // written, as in a record of the earlier installer.
  void WriteRecord(const char* gamedir) {
    WriteRecordValue("D:\\", RecordKeyPath, "instdrv");
    WriteRecordValue("C:\\Games\\Dexo\\game.exe", RecordKeyPath, "exepath");
    WriteRecordValue("0", RecordKeyPath, "instopt");
    WriteRecordValue(gamedir, RecordKeyPath, "gamedir");
  }
  // What the installer leaves: the copy's folder and file lines, the caption
  // and record lines, the two Start-menu folder lines and a shortcut.
  void Install() {
    const char* folders[] = {"C:\\Games\\Dexo\\data", "C:\\Games\\Dexo\\data\\ソフト", "C:\\Menu\\Programs\\Maker",
                             "C:\\Menu\\Programs\\Maker\\Game"};
    files.AddFolder(kGame);
    for (const char* f : folders) files.AddFolder(f);
    // Tests that install more than once remove the old log first where lines of the round before
    // would matter.
    CreateInstallLog(kLog);
    const char* lines[] = {"C:\\Games\\Dexo\\game.exe",
                           ":C:\\Games\\Dexo\\data\\",
                           "C:\\Games\\Dexo\\data\\a.dat",
                           ":C:\\Games\\Dexo\\data\\ソフト\\",
                           "C:\\Games\\Dexo\\data\\ソフト\\表示.txt",
                           ">ゲーム",
                           "?software\\Dexo\\Title",
                           ":C:\\Menu\\Programs\\Maker\\Game",
                           ":C:\\Menu\\Programs\\Maker",
                           "C:\\Menu\\Programs\\Maker\\Game\\Title.lnk"};
    // A first character of ':', '>' or '?' marks a folder, caption or record line; the lines
    // without one name files, and those are created too.
    for (const char* line : lines) {
      AppendInstallLog(kLog, line);
      if (line[0] != ':' && line[0] != '>' && line[0] != '?') files.AddFile(line, "bytes");
    }
    WriteRecord(kGame);
  }
  // True only when all four values and the key itself are gone. A single leftover makes it false,
  // so expecting false shows that something of the record stands, not that it is whole.
  bool RecordGone() {
    char buffer[kPathSize];
    const char* names[] = {"gamedir", "exepath", "instdrv", "instopt"};
    for (const char* n : names)
      if (ReadRecordValue(buffer, RecordKeyPath, n, kPathSize)) return false;
    return !store.HasKey(RecordKeyPath);
  }
  // Uninstalls and sees the log refused: nothing deleted, and the one box
  // that says the log cannot be read.
  void ExpectLogRefused() {
    // Cleared first, so that what Install or an earlier round left is not counted. Callers wrap
    // the call in ASSERT_NO_FATAL_FAILURE, because the ASSERT below ends just this helper.
    platform.ui.shown.clear();
    g_deletions.clear();
    EXPECT_EQ(UninstallGame(), 0);
    EXPECT_TRUE(g_deletions.empty());
    ASSERT_EQ(platform.ui.shown.size(), 1u);
    EXPECT_EQ(platform.ui.shown[0].text, kMsgLogCannotRead);
    EXPECT_EQ(platform.ui.shown[0].title, kTitleLogReadFailed);
  }
};

// The log names the folder data before the file in it, yet the files go first, since a folder can
// be removed only when empty. Folders go in the order of the log, which works for the menu because
// Game is listed before Maker.
TEST_F(UninstallTest, FilesThenFoldersInLogOrderThenTheLogThenTheRecord) {
  files.AddFolder("C:\\Games\\Dexo\\data");
  files.AddFolder("C:\\Menu\\Programs\\Maker");
  files.AddFolder("C:\\Menu\\Programs\\Maker\\Game");
  files.AddFile("C:\\Games\\Dexo\\data\\a.dat", "");
  files.AddFile("C:\\Menu\\Programs\\Maker\\Game\\Title.lnk", "");
  files.AddFile(kLog,
                ":C:\\Games\\Dexo\\data\\\r\nC:\\Games\\Dexo\\data\\a.dat\r\n>Game\r\n?software\\Dexo\\Title\r\n"
                ":C:\\Menu\\Programs\\Maker\\Game\r\n:C:\\Menu\\Programs\\Maker\r\n"
                "C:\\Menu\\Programs\\Maker\\Game\\Title.lnk\r\n");
  WriteRecord(kGame);
  ASSERT_EQ(UninstallGame(), 1);
  const std::vector<std::string> expected = {
      "file C:\\Games\\Dexo\\data\\a.dat",
      "file C:\\Menu\\Programs\\Maker\\Game\\Title.lnk",
      "folder C:\\Games\\Dexo\\data\\",
      "folder C:\\Menu\\Programs\\Maker\\Game",
      "folder C:\\Menu\\Programs\\Maker",
      "file C:\\Games\\Dexo\\instlog.txt",
      "value instopt",
      "value instdrv",
      "value exepath",
      "value gamedir",
      "value madedir",  // this installer's own value, missing from an earlier one's record
      "key software\\Dexo\\Title",
      "key software\\Dexo",
  };
  // The installation folder, left empty, goes after the log.
  std::vector<std::string> withGameFolder = expected;
  // Index 6 is the place right after the log, which has index 5: the folder cannot go while the
  // log is still in it.
  withGameFolder.insert(withGameFolder.begin() + 6, "folder C:\\Games\\Dexo\\");
  EXPECT_EQ(g_deletions, withGameFolder);
  EXPECT_FALSE(files.HasFolder("C:\\Menu\\Programs\\Maker"));
  EXPECT_FALSE(files.HasFolder(kGame));
  EXPECT_TRUE(RecordGone());
  EXPECT_FALSE(store.HasKey("software\\Dexo"));
  EXPECT_TRUE(platform.ui.shown.empty());
}

// A logged file that is already gone is no failure, so the result is still 1. The unlogged
// save.dat keeps its folder and, through it, the installation folder.
TEST_F(UninstallTest, WhatTheLogDoesNotNameStays) {
  Install();
  // Put in by hand after the installation.
  files.AddFile("C:\\Games\\Dexo\\data\\save.dat", "mine");
  // Already gone before the uninstall.
  files.Remove("C:\\Games\\Dexo\\data\\a.dat");
  // Another game of the same brand.
  WriteRecordValue("C:\\Other\\", "software\\Dexo\\Other", "gamedir");
  ASSERT_EQ(UninstallGame(), 1);

  EXPECT_FALSE(files.HasFile("C:\\Games\\Dexo\\game.exe"));
  EXPECT_FALSE(files.HasFile("C:\\Games\\Dexo\\data\\ソフト\\表示.txt"));
  EXPECT_FALSE(files.HasFolder("C:\\Games\\Dexo\\data\\ソフト"));
  EXPECT_FALSE(files.HasFile("C:\\Menu\\Programs\\Maker\\Game\\Title.lnk"));
  EXPECT_FALSE(files.HasFolder("C:\\Menu\\Programs\\Maker\\Game"));
  EXPECT_FALSE(files.HasFolder("C:\\Menu\\Programs\\Maker"));
  EXPECT_FALSE(files.HasFile(kLog));
  // The parent's line came before its subfolder's, and it holds save.dat.
  EXPECT_TRUE(files.HasFile("C:\\Games\\Dexo\\data\\save.dat"));
  EXPECT_TRUE(files.HasFolder("C:\\Games\\Dexo\\data"));
  EXPECT_TRUE(files.HasFolder(kGame));
  EXPECT_TRUE(files.HasFolder(kMenu));
  EXPECT_TRUE(RecordGone());
  EXPECT_TRUE(store.HasKey("software\\Dexo\\Other"));
  // The brand key still holds the other game's record, so it is not removed with ours.
  EXPECT_TRUE(store.HasKey("software\\Dexo"));
  EXPECT_TRUE(platform.ui.shown.empty());
}

TEST_F(UninstallTest, ALogOfOnlyTheCaptionAndRecordLinesRemovesTheLogAndTheRecord) {
  files.AddFile(kLog, ">Game\r\n?software\\Dexo\\Title\r\n");
  WriteRecord(kGame);
  ASSERT_EQ(UninstallGame(), 1);
  const std::vector<std::string> expected = {
      "file C:\\Games\\Dexo\\instlog.txt", "folder C:\\Games\\Dexo\\", "value instopt",           "value instdrv",
      "value exepath",                  "value gamedir",          "value madedir",
      "key software\\Dexo\\Title",        "key software\\Dexo"};
  EXPECT_EQ(g_deletions, expected);
  EXPECT_TRUE(RecordGone());
}

// Each case has to end before the first deletion, even where good lines come first: the overlong
// line refuses the game.exe line ahead of it as well.
TEST_F(UninstallTest, WhenTheLogCannotBeHadNothingIsDeleted) {
  // A log in the current folder that a careless uninstall would act on.
  files.AddFile("instlog.txt", "C:\\Games\\Dexo\\game.exe\r\n");
  const struct {
    const char* name;
    bool hasGamedir;
    bool hasLog;
    std::string log;
  } cases[] = {
      {"no log", true, false, ""},
      {"a log line of 260 characters", true, true, "C:\\Games\\Dexo\\game.exe\r\n" + std::string(260, 'x') + "\r\n"},
      {"no gamedir value", false, true, "C:\\Games\\Dexo\\game.exe\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.Remove(kLog);
    files.AddFile("C:\\Games\\Dexo\\game.exe", "MZ");
    if (c.hasLog) files.AddFile(kLog, c.log);
    WriteRecord(kGame);
    if (!c.hasGamedir) DeleteRecordValue(RecordKeyPath, "gamedir");
    ASSERT_NO_FATAL_FAILURE(ExpectLogRefused());
    EXPECT_TRUE(store.HasKey(RecordKeyPath));
  }
}

TEST_F(UninstallTest, AGameFolderMustLeaveRoomForTheLogsName) {
  // 248 characters and "instlog.txt" make 259; one more cannot be a path.
  const struct {
    size_t length;
    int result;
  } cases[] = {{248, 1}, {249, 0}, {259, 0}};
  for (const auto& c : cases) {
    // Three characters for the drive, length - 4 letters and the closing backslash: 3 + 244 + 1 =
    // 248 for the first case.
    std::string folder = "C:\\" + std::string(c.length - 4, 'g') + "\\";
    ASSERT_EQ(folder.size(), c.length);
    files.AddFolder(folder);
    files.AddFile(folder + "instlog.txt", ">Game\r\n");
    WriteRecord(folder.c_str());
    EXPECT_EQ(UninstallGame(), c.result) << c.length;
    EXPECT_EQ(files.HasFile(folder + "instlog.txt"), c.result == 0) << c.length;
  }
}

// Each line is planted behind a complete good installation, so nothing but that line can cause the
// refusal, and the good lines before it must not be acted on either.
TEST_F(UninstallTest, ALineOutsideTheInstallationRefusesTheWholeLog) {
  const char* planted[] = {
      "C:\\Users\\me\\Documents\\letter.doc",
      "Z:\\home\\me\\notes.txt",
      "game.exe",
      "..\\..\\letter.doc",
      "C:\\Games\\Dexo\\..\\Other\\save.dat",
      ":C:\\Games\\Dexo\\..\\",
      ":C:\\",  // a drive root is no folder an installer made
      ":C:\\Games\\Dexo2\\",
      "C:\\Games\\Dexo2\\game.exe",
      "C:\\Games\\Dexo\\*.*",
      "",
      "C:\\Menu\\Programs\\Maker\\Other\\Other.lnk",
      ":C:\\Menu\\Programs",
  };
  for (const char* line : planted) {
    SCOPED_TRACE(line);
    files.Remove(kLog);  // a fresh installation, not one on top of the last refused log
    Install();
    files.AddFile("C:\\Games\\Dexo2\\game.exe", "MZ");
    // Found by fuzzing: the leftover of a replace went before the log was judged.
    files.AddFile("C:\\Games\\Dexo\\instlog.new", "half");
    AppendInstallLog(kLog, line);
    // Taken with the planted line in it, since a refused log has to stay byte for byte as it was.
    const std::string log = files.FileBytes(kLog);
    ASSERT_NO_FATAL_FAILURE(ExpectLogRefused());
    EXPECT_EQ(files.FileBytes(kLog), log);
    EXPECT_FALSE(RecordGone());
    // The lines read before the refusal are not left behind in the global table.
    EXPECT_EQ(LogLineTable.count, 0);
  }
}

// The value has to be an absolute folder ending in a separator. "C:\Games\Dexo" without one would
// give "C:\Games\Dexoinstlog.txt", and the last row ends in the byte 0x5C of ソ, which only looks
// like a separator.
TEST_F(UninstallTest, AGameFolderThatIsNoAbsoluteFolderReadsNoLog) {
  // A log in the current folder that a careless uninstall would act on.
  files.AddFile("instlog.txt", "C:\\Games\\Dexo\\game.exe\r\n");
  const char* gamedirs[] = {"", "Games\\Dexo\\", "C:\\Games\\Dexo", "C:\\", "C:", "\\Games\\Dexo\\",
                            "C:\\Games\\..\\Dexo\\", "C:\\ゲーム\\ソ"};
  for (const char* gamedir : gamedirs) {
    SCOPED_TRACE(gamedir);
    Install();
    WriteRecord(gamedir);
    ASSERT_NO_FATAL_FAILURE(ExpectLogRefused());
    EXPECT_TRUE(files.HasFile("instlog.txt"));
    EXPECT_TRUE(files.HasFile("C:\\Games\\Dexo\\game.exe"));
  }
}

// The log keeps what could not be deleted, together with the folders that stand because of it and
// the caption and record lines. In the first case a.dat stays and so does data, while ソフト is gone
// and its lines with it.
TEST_F(UninstallTest, AFileThatCannotBeDeletedFailsTheUninstallAndStaysInTheLog) {
  const struct {
    const char* name;
    std::vector<std::string> locked;
    std::string log;  // what the log holds afterwards
  } cases[] = {
      {"a file in a logged folder",
       {"C:\\Games\\Dexo\\data\\a.dat"},
       ":C:\\Games\\Dexo\\data\\\r\nC:\\Games\\Dexo\\data\\a.dat\r\n>ゲーム\r\n?software\\Dexo\\Title\r\n"},
      // The earlier installer's pair of menu lines and its shortcut line are
      // kept in the forms that need no neighbour.
      {"the game's program and a shortcut",
       {"C:\\Games\\Dexo\\game.exe", "C:\\Menu\\Programs\\Maker\\Game\\Title.lnk"},
       "C:\\Games\\Dexo\\game.exe\r\n>ゲーム\r\n?software\\Dexo\\Title\r\n;C:\\Menu\\Programs|Maker|Game\r\n"
       "*C:\\Menu\\Programs|Maker|Game|Title.lnk\r\n"},
      {"a file in a folder of Shift-JIS names",
       {"C:\\Games\\Dexo\\data\\ソフト\\表示.txt"},
       ":C:\\Games\\Dexo\\data\\\r\n:C:\\Games\\Dexo\\data\\ソフト\\\r\nC:\\Games\\Dexo\\data\\ソフト\\表示.txt\r\n"
       ">ゲーム\r\n?software\\Dexo\\Title\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Install();
    // The sets of the in-memory file system hold paths in the form Key gives, so a raw path might
    // not match.
    for (const auto& f : c.locked) files.undeletable.insert(FakeFileSystem::Key(f));
    platform.ui.shown.clear();
    EXPECT_EQ(UninstallGame(), 0);
    EXPECT_TRUE(platform.ui.shown.empty());
    EXPECT_EQ(files.FileBytes(kLog), c.log);
    for (const auto& f : c.locked) EXPECT_TRUE(files.HasFile(f)) << f;
    for (const char* f : {"C:\\Games\\Dexo\\game.exe", "C:\\Games\\Dexo\\data\\a.dat",
                          "C:\\Games\\Dexo\\data\\ソフト\\表示.txt", "C:\\Menu\\Programs\\Maker\\Game\\Title.lnk"})
      EXPECT_EQ(files.HasFile(f), std::count(c.locked.begin(), c.locked.end(), f) == 1) << f;
    EXPECT_FALSE(RecordGone());

    // Unlocked (the game closed), a second uninstall finishes the job.
    files.undeletable.clear();
    // This reads the rewritten log, so the forms with ';' and '*' have to be accepted and acted on
    // as the old lines were.
    EXPECT_EQ(UninstallGame(), 1);
    EXPECT_FALSE(files.HasFolder(kGame));
    EXPECT_FALSE(files.HasFolder("C:\\Menu\\Programs\\Maker"));
    EXPECT_TRUE(RecordGone());
  }
}

// The read-only mark is put on a file, a subfolder and the installation folder, and none of them
// may stop the uninstall. a.dat is gone beforehand and counts as deleted.
TEST_F(UninstallTest, ReadOnlyAndVanishedFilesAreNoFailure) {
  Install();
  files.readOnly.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\game.exe"));
  files.readOnly.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\data\\ソフト"));
  files.readOnly.insert(FakeFileSystem::Key(kGame));
  files.Remove("C:\\Games\\Dexo\\data\\a.dat");
  EXPECT_EQ(UninstallGame(), 1);
  EXPECT_FALSE(files.HasFile("C:\\Games\\Dexo\\game.exe"));
  EXPECT_FALSE(files.HasFolder(kGame));
  EXPECT_TRUE(RecordGone());

  // A read-only folder that holds the user's file keeps its attribute.
  Install();
  files.AddFile("C:\\Games\\Dexo\\data\\save.dat", "mine");
  files.readOnly.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\data"));
  EXPECT_EQ(UninstallGame(), 1);
  EXPECT_EQ(files.readOnly.count(FakeFileSystem::Key("C:\\Games\\Dexo\\data")), 1u);
  EXPECT_FALSE(files.HasFolder("C:\\Games\\Dexo\\data\\ソフト"));
}

// Of the added folders just c is named in the log. The folders a and b above it and the unlogged
// cache lie inside the installation folder and go because they are empty; C:\Games lies above it,
// is not named in the log and stays, though empty.
TEST_F(UninstallTest, NoEmptyFolderStaysInTheInstallation) {
  Install();
  // Made on the way to a logged folder, and an empty one the game made.
  files.AddFolder("C:\\Games\\Dexo\\a");
  files.AddFolder("C:\\Games\\Dexo\\a\\b");
  files.AddFolder("C:\\Games\\Dexo\\a\\b\\c");
  AppendInstallLog(kLog, ":C:\\Games\\Dexo\\a\\b\\c\\");
  files.AddFolder("C:\\Games\\Dexo\\cache");
  EXPECT_EQ(UninstallGame(), 1);
  EXPECT_FALSE(files.HasFolder(kGame));
  EXPECT_TRUE(files.HasFolder("C:\\Games"));
  EXPECT_TRUE(files.HasFolder(kMenu));

  // A save file keeps its folder chain, and nothing else.
  Install();
  files.AddFolder("C:\\Games\\Dexo\\a");
  files.AddFile("C:\\Games\\Dexo\\data\\ソフト\\save.dat", "mine");
  EXPECT_EQ(UninstallGame(), 1);
  EXPECT_TRUE(files.HasFile("C:\\Games\\Dexo\\data\\ソフト\\save.dat"));
  EXPECT_FALSE(files.HasFolder("C:\\Games\\Dexo\\a"));
  EXPECT_FALSE(files.HasFile(kLog));
  EXPECT_EQ(files.folders.count(FakeFileSystem::Key("C:\\Games\\Dexo\\data\\ソフト")), 1u);
  EXPECT_TRUE(files.HasFolder(kGame));
  EXPECT_TRUE(RecordGone());
}

// The link holds an empty folder, which a search for empty folders would remove if it went through
// the link. The link stays, and with it the installation folder, but as the log does not name the
// link, the result is still a success.
TEST_F(UninstallTest, ALinkInTheInstallationIsNotFollowed) {
  Install();
  files.AddFolder("C:\\Games\\Dexo\\link");
  files.AddFolder("C:\\Games\\Dexo\\link\\empty");
  files.links.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\link"));
  EXPECT_EQ(UninstallGame(), 1);
  EXPECT_TRUE(files.HasFolder("C:\\Games\\Dexo\\link\\empty"));
  EXPECT_TRUE(files.HasFolder(kGame));
}

}  // namespace

namespace {

// An installation's log as the installer writes it, under whatever Programs
// folder was the user's then, with what Windows made of the Start-menu
// folders' names.
struct MenuInstallation {
  // No separator at the end: InstallWith joins the parts with a backslash, so an empty maker gives
  // a doubled one, as in C:\Menu\Programs\\Game.
  std::string programs;
  std::string maker;
  std::string caption;
  std::vector<std::string> madeFolders;  // what CreatePath could make, in order
  std::string shortcut;                  // the shortcut file that was saved, or ""
};

// Adds logs with the earlier installer's menu lines for a chosen Programs folder, maker and
// caption, and for several users at once. InstallWith takes the place of Install and leaves the
// names in InstallSettings to the test.
struct StartMenuTest : UninstallTest {
  // The game's files, then the Start-menu lines as the completion writes them.
  void InstallWith(const std::vector<MenuInstallation>& menus) {
    files.Remove(kLog);
    files.AddFolder(kGame);
    CreateInstallLog(kLog);
    AppendInstallLog(kLog, "C:\\Games\\Dexo\\game.exe");
    files.AddFile("C:\\Games\\Dexo\\game.exe", "MZ");
    for (const auto& m : menus) {
      std::string gameMenu = m.programs + "\\" + m.maker + "\\" + m.caption;
      AppendInstallLog(kLog, ">" + m.caption);
      AppendInstallLog(kLog, "?software\\Dexo\\Title");
      // The game's folder comes before the maker's: the two lines are recognised as a pair in this
      // order, and the reverse order is refused in a test below.
      AppendInstallLog(kLog, ":" + gameMenu);
      AppendInstallLog(kLog, ":" + m.programs + "\\" + m.maker);
      // Written even when no shortcut was saved, so the uninstall also meets a line for a file
      // that is not there.
      AppendInstallLog(kLog, gameMenu + "\\Title.lnk");
      files.AddFolder(m.programs);
      for (const auto& f : m.madeFolders) files.AddFolder(f);
      if (!m.shortcut.empty()) files.AddFile(m.shortcut, "lnk");
    }
    WriteRecord(kGame);
  }
  // Hides the free function of the same name to take a std::string. The leading :: is needed, or
  // the call would find this member again and recurse without end.
  void AppendInstallLog(const char* path, const std::string& line) { ::AppendInstallLog(path, line.c_str()); }
};

// The Programs folder is taken from the log lines and not from where the registry puts the Start
// menu today, C:\Menu\Programs. What ties a pair of lines to this game is the maker and caption in
// InstallSettings, so they are set from the first menu; the second user's pair has the same names.
TEST_F(StartMenuTest, EveryLogTheInstallerWroteUninstallsWhereverTheStartMenuIsNow) {
  const std::string p = "C:\\Menu\\Programs";
  const struct {
    const char* name;
    std::vector<MenuInstallation> menus;
  } cases[] = {
      {"the Start menu moved since (another Programs folder now)",
       {{"C:\\Old\\Programs", "Maker", "Game", {"C:\\Old\\Programs\\Maker", "C:\\Old\\Programs\\Maker\\Game"},
         "C:\\Old\\Programs\\Maker\\Game\\Title.lnk"}}},
      {"a Start menu on a network share",
       {{"\\\\server\\profiles\\me\\Programs", "Maker", "Game",
         {"\\\\server\\profiles\\me\\Programs\\Maker", "\\\\server\\profiles\\me\\Programs\\Maker\\Game"},
         "\\\\server\\profiles\\me\\Programs\\Maker\\Game\\Title.lnk"}}},
      {"a second user installed into the same folder",
       {{"C:\\Users\\a\\Programs", "Maker", "Game", {"C:\\Users\\a\\Programs\\Maker", "C:\\Users\\a\\Programs\\Maker\\Game"},
         "C:\\Users\\a\\Programs\\Maker\\Game\\Title.lnk"},
        {"C:\\Users\\b\\Programs", "Maker", "Game", {"C:\\Users\\b\\Programs\\Maker", "C:\\Users\\b\\Programs\\Maker\\Game"},
         "C:\\Users\\b\\Programs\\Maker\\Game\\Title.lnk"}}},
      // Windows reads the slash as a separator: the folder "A" was not there, nothing was made.
      {"a caption with a slash", {{p, "Maker", "A/B", {p + "\\Maker"}, ""}}},
      {"a caption with a colon", {{p, "Maker", "A:B", {p + "\\Maker"}, ""}}},
      // Wine makes the folder Windows refuses.
      {"a caption with a colon, under Wine",
       {{p, "Maker", "A:B", {p + "\\Maker", p + "\\Maker\\A:B"}, p + "\\Maker\\A:B\\Title.lnk"}}},
      {"a caption with a question mark", {{p, "Maker", "Who?", {p + "\\Maker"}, ""}}},
      {"a caption with a backslash",
       {{p, "Maker", "A\\B", {p + "\\Maker", p + "\\Maker\\A", p + "\\Maker\\A\\B"}, p + "\\Maker\\A\\B\\Title.lnk"}}},
      // The in-memory file system keeps the doubled backslash that Windows reads as one.
      {"an empty maker", {{p, "", "Game", {p + "\\\\Game"}, p + "\\\\Game\\Title.lnk"}}},
      {"a Shift-JIS maker whose trail byte is 0x5C", {{p, "ソフト", "表示", {p + "\\ソフト", p + "\\ソフト\\表示"},
                                                      p + "\\ソフト\\表示\\Title.lnk"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    strcpy(InstallSettings.maker, c.menus[0].maker.c_str());
    strcpy(InstallSettings.caption, c.menus[0].caption.c_str());
    files.AddFile(p + "\\Other.lnk", "the user's");
    files.AddFolder(p + "\\Other");
    InstallWith(c.menus);
    platform.ui.shown.clear();
    EXPECT_EQ(UninstallGame(), 1);
    EXPECT_TRUE(platform.ui.shown.empty());
    EXPECT_TRUE(RecordGone());
    EXPECT_FALSE(files.HasFolder(kGame));
    for (const auto& m : c.menus) {
      if (!m.shortcut.empty()) {
        EXPECT_FALSE(files.HasFile(m.shortcut));
      }
      for (const auto& f : m.madeFolders) EXPECT_FALSE(files.HasFolder(f)) << f;
      EXPECT_TRUE(files.HasFolder(m.programs));
    }
    EXPECT_TRUE(files.HasFile(p + "\\Other.lnk"));
    EXPECT_TRUE(files.HasFolder(p + "\\Other"));
  }
}

// A maker or caption with dots, or both empty, gives lines of the right form whose folders are not
// the game's. The log is accepted, the shortcut it names goes, and the lines for those folders are
// passed over.
TEST_F(StartMenuTest, CaptionsThatNameAnotherFolderRemoveOnlyTheShortcut) {
  const std::string p = "C:\\Menu\\Programs";
  const struct {
    const char* maker;
    const char* caption;
    std::vector<std::string> notRemoved;  // folder texts that name a folder not the game's
  } cases[] = {
      {"Maker", "..", {p + "\\Maker\\.."}},           // Programs itself
      {"..", "Game", {p + "\\.."}},                     // the Start menu
      {"", "", {p + "\\", p + "\\\\"}},               // Programs, twice
      {"Maker", "A\\..", {p + "\\Maker\\A\\..", p + "\\Maker\\A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.maker) + " / " + c.caption);
    strcpy(InstallSettings.maker, c.maker);
    strcpy(InstallSettings.caption, c.caption);
    InstallWith({{p, c.maker, c.caption, {}, ""}});
    // The text the log holds: the in-memory file system does not resolve "..".
    const std::string shortcut = p + "\\" + c.maker + "\\" + c.caption + "\\Title.lnk";
    files.AddFile(shortcut, "lnk");
    g_deletions.clear();
    EXPECT_EQ(UninstallGame(), 1);
    EXPECT_FALSE(files.HasFile(shortcut));
    // Counts attempts, not results: a removal that failed would leave the folder standing as well,
    // so the list is what shows whether it was asked for at all.
    for (const auto& f : c.notRemoved)
      EXPECT_EQ(std::count(g_deletions.begin(), g_deletions.end(), "folder " + f), 0) << f;
  }
}

// Each row adds its lines to a complete good installation, so the refusal comes from them. The
// System32 lines have the form of a pair and its shortcut, but the maker's name does not match;
// the reversed pair has the right names in the wrong order.
TEST_F(StartMenuTest, WhatNoInstallationOfThisGameMadeIsStillRefused) {
  const std::string p = "C:\\Menu\\Programs";
  const struct {
    const char* name;
    std::vector<std::string> lines;
  } cases[] = {
      {"a shortcut in another game's folder", {p + "\\Maker\\Other\\Other.lnk"}},
      {"a shortcut beside the maker's folder", {p + "\\Maker\\Other.lnk"}},
      {"a file that is no shortcut", {p + "\\Maker\\Game\\letter.doc"}},
      {"a shortcut out of the game's folder", {p + "\\Maker\\Game\\..\\..\\Other.lnk"}},
      {"the Programs folder", {":" + p}},
      {"a pair of another maker", {":C:\\Windows\\System32\\Game", ":C:\\Windows\\System32",
                                   "C:\\Windows\\System32\\Game\\x.lnk"}},
      {"a pair in the wrong order", {":" + p + "\\Maker", ":" + p + "\\Maker\\Game"}},
      {"a pair on a relative path", {":Programs\\Maker\\Game", ":Programs\\Maker"}},
      {"a drive root", {":D:\\"}},
      {"a folder beside the installation folder", {":C:\\Games\\Other\\"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallWith({{p, "Maker", "Game", {p + "\\Maker", p + "\\Maker\\Game"}, p + "\\Maker\\Game\\Title.lnk"}});
    for (const auto& line : c.lines) AppendInstallLog(kLog, line);
    ASSERT_NO_FATAL_FAILURE(ExpectLogRefused());
    EXPECT_FALSE(RecordGone());
  }
}

// The record points to C:\Top\Games\Dexo, and the log may name the folders above it because they
// lie on the way to it. They are listed from the inside out, so each can be empty when its turn
// comes; a file in Top keeps Top alone, and the result is still a success.
TEST_F(UninstallTest, FoldersMadeAboveTheInstallationFolderGoWhenEmpty) {
  files.AddFolder("C:\\Top");
  files.AddFolder("C:\\Top\\Games");
  files.AddFolder("C:\\Top\\Games\\Dexo");
  files.AddFile("C:\\Top\\Games\\Dexo\\game.exe", "MZ");
  const char log[] = ":C:\\Top\\Games\\Dexo\\\r\n:C:\\Top\\Games\\\r\n:C:\\Top\\\r\nC:\\Top\\Games\\Dexo\\game.exe\r\n";
  for (bool userFile : {true, false}) {
    SCOPED_TRACE(userFile ? "a file of the user's above" : "nothing else");
    if (userFile) files.AddFile("C:\\Top\\mine.txt", "mine");
    files.AddFile("C:\\Top\\Games\\Dexo\\instlog.txt", log);
    WriteRecord("C:\\Top\\Games\\Dexo\\");
    EXPECT_EQ(UninstallGame(), 1);
    EXPECT_FALSE(files.HasFolder("C:\\Top\\Games"));
    EXPECT_EQ(files.HasFolder("C:\\Top"), userFile);
    EXPECT_TRUE(RecordGone());
    files.Remove("C:\\Top\\mine.txt");
    files.AddFolder("C:\\Top");
    files.AddFolder("C:\\Top\\Games");
    files.AddFolder("C:\\Top\\Games\\Dexo");
    files.AddFile("C:\\Top\\Games\\Dexo\\game.exe", "MZ");
  }
}

// A folder on the way to a file is now a link, so deleting the file would reach outside the
// installation. The file is left, and where the log names it the result is 0 and the record stays;
// where no line names it, the uninstall succeeds around the link.
TEST_F(UninstallTest, NothingIsDeletedThroughALink) {
  const struct {
    const char* name;
    const char* link;           // a folder that is a reparse point now
    std::vector<std::string> victims;  // files below it, elsewhere in truth
    bool logged;                // the log names the victims through the link
  } cases[] = {
      {"a link in the game folder, a line through it", "C:\\Games\\Dexo\\link", {"C:\\Games\\Dexo\\link\\victim.txt"}, true},
      {"a link in the game folder, no line through it", "C:\\Games\\Dexo\\link", {"C:\\Games\\Dexo\\link\\victim.txt"}, false},
      {"a logged folder replaced by a link", "C:\\Games\\Dexo\\data", {"C:\\Games\\Dexo\\data\\a.dat"}, true},
      {"a link two levels down", "C:\\Games\\Dexo\\data\\ソフト", {"C:\\Games\\Dexo\\data\\ソフト\\表示.txt"}, true},
      {"the maker's Start-menu folder a link", "C:\\Menu\\Programs\\Maker",
       {"C:\\Menu\\Programs\\Maker\\Game\\Title.lnk"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.Remove(kLog);
    Install();
    files.AddFolder(c.link);
    files.links.insert(FakeFileSystem::Key(c.link));
    for (const auto& v : c.victims) {
      files.AddFile(v, "not the installation's");
      // Install already logs a.dat, 表示.txt and Title.lnk, so this adds a line for victim.txt
      // alone.
      if (c.logged && !files.FileBytes(kLog).empty() && files.FileBytes(kLog).find(v) == std::string::npos)
        AppendInstallLog(kLog, v.c_str());
    }
    platform.ui.shown.clear();
    int result = UninstallGame();
    for (const auto& v : c.victims) EXPECT_EQ(files.FileBytes(v), "not the installation's") << v;
    EXPECT_TRUE(files.HasFolder(c.link));
    EXPECT_TRUE(platform.ui.shown.empty());
    // A logged file that stands, behind a link or not, keeps the record.
    EXPECT_EQ(result, c.logged ? 0 : 1);
    EXPECT_EQ(RecordGone(), !c.logged);
    EXPECT_FALSE(files.HasFile("C:\\Games\\Dexo\\game.exe"));
    // The link has to go before the next Install, or files laid out there would lie behind it.
    for (const auto& v : c.victims) files.Remove(v);
    files.Remove(c.link);
    files.links.clear();
  }
}

// Both uninstalls run in one process, so what the first learned about a folder must not serve the
// second. The locked game.exe makes the first fail and keeps the log; the second finds the folder
// looked at last turned into a link, leaves mine.txt and returns 0.
TEST_F(UninstallTest, AFolderThatBecameALinkSinceTheLastUninstallIsNotEnteredByTheNext) {
  files.AddFolder("C:\\Games\\Dexo\\data");
  files.AddFolder("C:\\Games\\Dexo\\data\\ソフト");
  files.AddFile("C:\\Games\\Dexo\\game.exe", "MZ");
  files.AddFile("C:\\Games\\Dexo\\data\\ソフト\\last.txt", "bytes");
  // The folder of the last line is the last one looked at.
  files.AddFile(kLog, "C:\\Games\\Dexo\\game.exe\r\nC:\\Games\\Dexo\\data\\ソフト\\last.txt\r\n");
  WriteRecord(kGame);
  files.undeletable.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\game.exe"));
  EXPECT_EQ(UninstallGame(), 0);
  // The folder goes, a link to the user's files takes its place, the log names a file through it.
  files.links.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\data\\ソフト"));
  files.AddFile("C:\\Games\\Dexo\\data\\ソフト\\mine.txt", "the user's");
  AppendInstallLog(kLog, "C:\\Games\\Dexo\\data\\ソフト\\mine.txt");
  files.undeletable.clear();
  EXPECT_EQ(UninstallGame(), 0);
  EXPECT_EQ(files.FileBytes("C:\\Games\\Dexo\\data\\ソフト\\mine.txt"), "the user's");
}

// The rule about links is for the folders above a file. A link that is itself the logged name is
// deleted like a file, since removing a link does not remove what it leads to.
TEST_F(UninstallTest, ALoggedLinkItselfIsRemoved) {
  Install();
  files.links.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\game.exe"));  // a file link in the file's place
  EXPECT_EQ(UninstallGame(), 1);
  EXPECT_FALSE(files.HasFile("C:\\Games\\Dexo\\game.exe"));
  EXPECT_FALSE(files.HasFolder(kGame));
}

TEST_F(UninstallTest, ACutLogRemovesWhatItNamesButKeepsTheLogAndTheRecord) {
  Install();
  files.AddFile("C:\\Games\\Dexo\\data\\b.dat", "bytes");
  // The last line has no line end, which marks the log as cut: b.d may be the beginning of a
  // longer name and is not acted on, so b.dat stays.
  const std::string cut = files.FileBytes(kLog) + "C:\\Games\\Dexo\\data\\b.d";
  files.AddFile(kLog, cut);
  // The second attempt meets the same log, since a cut log is not rewritten, and has to give the
  // same answer although the files are gone by then.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    platform.ui.shown.clear();
    EXPECT_EQ(UninstallGame(), 0);
    ASSERT_EQ(platform.ui.shown.size(), 1u);
    EXPECT_EQ(platform.ui.shown[0].text, kMsgLogIncomplete);
    EXPECT_EQ(platform.ui.shown[0].title, kTitleUninstallFailed);
    EXPECT_FALSE(files.HasFile("C:\\Games\\Dexo\\game.exe"));
    EXPECT_FALSE(files.HasFile("C:\\Menu\\Programs\\Maker\\Game\\Title.lnk"));
    EXPECT_TRUE(files.HasFile("C:\\Games\\Dexo\\data\\b.dat"));  // not what the cut line names
    EXPECT_EQ(files.FileBytes(kLog), cut);
    EXPECT_FALSE(RecordGone());
  }
}

// Deleting the log as one of its own files would lose the list while game.exe still stands. The
// line for it is not kept, and the ':' line of the installation folder comes back as a '^' line.
TEST_F(UninstallTest, LinesNamingTheLogOrItsFolderNeverCostTheLogItsLines) {
  Install();
  AppendInstallLog(kLog, kLog);
  AppendInstallLog(kLog, ":C:\\Games\\Dexo\\");
  files.undeletable.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\game.exe"));
  EXPECT_EQ(UninstallGame(), 0);
  // The installation folder's own line is kept as what it is: a folder made for the installation.
  EXPECT_EQ(files.FileBytes(kLog), "C:\\Games\\Dexo\\game.exe\r\n>ゲーム\r\n?software\\Dexo\\Title\r\n"
                                   "^C:\\Games\\Dexo\\\r\n");
  files.undeletable.clear();
  EXPECT_EQ(UninstallGame(), 1);
  EXPECT_FALSE(files.HasFolder(kGame));
  EXPECT_TRUE(RecordGone());
}

// The locked game.exe forces a rewrite; with everything deleted the log would just be removed. A
// failure at whichever step has to leave the old log whole and no instlog.new behind.
TEST_F(UninstallTest, ARewriteThatCannotBeWrittenKeepsTheLogAndTheRecordAndSaysSo) {
  const struct {
    const char* name;
    void (*fault)(FakeFileSystem&);
  } cases[] = {
      {"a full disk", [](FakeFileSystem& f) { f.diskSpace = 3; }},
      {"no temporary file", [](FakeFileSystem& f) { f.unopenable.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\instlog.new")); }},
      {"the log held open", [](FakeFileSystem& f) { f.heldOpen.insert(FakeFileSystem::Key(kLog)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.Remove(kLog);
    Install();
    const std::string log = files.FileBytes(kLog);
    files.undeletable.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\game.exe"));
    c.fault(files);
    platform.ui.shown.clear();
    EXPECT_EQ(UninstallGame(), 0);
    ASSERT_EQ(platform.ui.shown.size(), 1u);
    EXPECT_EQ(platform.ui.shown[0].text, kMsgLogCannotRewrite);
    EXPECT_EQ(files.FileBytes(kLog), log);
    EXPECT_FALSE(files.HasFile("C:\\Games\\Dexo\\instlog.new"));
    EXPECT_FALSE(RecordGone());
    files.diskSpace = -1;
    files.unopenable.clear();
    files.heldOpen.clear();
    files.undeletable.clear();
  }
}

// The uninstall that finds a file in use rewrites its log; killed at any
// moment of it, the next uninstall either finishes or keeps the record, and
// never says it finished while a file of the installation stands.
TEST_F(UninstallTest, AnUninstallKilledWhileItRewritesItsLogIsFinishedByTheNext) {
  for (bool windows98 : {false, true}) {
    // Has no end condition: each round lets one change more through, and the first round that is
    // not killed leaves the loop.
    for (int changes = 0;; ++changes) {
      SCOPED_TRACE(std::string(windows98 ? "Windows 98" : "Windows NT") + ", killed after changes: " +
                   std::to_string(changes));
      files.files.clear();
      files.Remove(kLog);
      Install();
      files.windows98 = windows98;
      files.AddFile("C:\\Games\\Dexo\\data\\in use.dat", "held");
      AppendInstallLog(kLog, "C:\\Games\\Dexo\\data\\in use.dat");
      files.undeletable.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\data\\in use.dat"));
      // The file system throws FakeKill once this many changes have been made, which stands for
      // the process ending there.
      files.changesUntilKill = changes;
      bool killed = false;
      try {
        EXPECT_EQ(UninstallGame(), 0);
      } catch (const FakeKill&) {
        killed = true;
        // A real kill would take the table with the process; here it has to be emptied by hand
        // before the next uninstall.
        FreeLogLineTable();
      }
      files.changesUntilKill = -1;
      // The throw can leave streams open. They are closed as the system would do for a dead
      // process, or TearDown would count them.
      files.CloseAllStreams();
      files.undeletable.clear();
      // Bounds the loop, should no round come through without a kill.
      ASSERT_LT(changes, 40);

      int second = UninstallGame();
      // Either answer is allowed after a kill. A 1 demands that no file is left at all and the
      // record is gone; a 0 demands that the record still stands for another try.
      if (second == 1) {
        for (const auto& f : files.files) ADD_FAILURE() << "left after a finished uninstall: " << f.first;
        EXPECT_TRUE(RecordGone());
      } else {
        EXPECT_FALSE(RecordGone());
      }
      if (!killed) break;
    }
  }
}

// The regression of an earlier installer's log: a game file held, and the
// maker's Start-menu folder holding another game of the maker. The first
// uninstall fails; what it keeps of the log must be one the next accepts.
TEST_F(UninstallTest, APartialUninstallBesideAnotherGameOfTheMakerIsFinishedByTheNext) {
  Install();
  files.AddFolder("C:\\Menu\\Programs\\Maker\\Other");
  files.AddFile("C:\\Menu\\Programs\\Maker\\Other\\Other.lnk", "link");
  files.undeletable.insert(FakeFileSystem::Key("C:\\Games\\Dexo\\game.exe"));
  EXPECT_EQ(UninstallGame(), 0);
  EXPECT_FALSE(files.HasFolder("C:\\Menu\\Programs\\Maker\\Game"));
  // The game's menu folder is gone and the maker's stays for the other game, so all the menu lines
  // are dropped. A line for the maker's folder alone would have no partner, and the next uninstall
  // would refuse the log.
  EXPECT_EQ(files.FileBytes(kLog), "C:\\Games\\Dexo\\game.exe\r\n>ゲーム\r\n?software\\Dexo\\Title\r\n");
  files.undeletable.clear();
  platform.ui.shown.clear();
  EXPECT_EQ(UninstallGame(), 1);
  EXPECT_TRUE(platform.ui.shown.empty());
  EXPECT_FALSE(files.HasFolder(kGame));
  EXPECT_TRUE(files.HasFile("C:\\Menu\\Programs\\Maker\\Other\\Other.lnk"));
  EXPECT_TRUE(RecordGone());
}

// A log as this installer writes it: each line says what it is.
struct TypedLogTest : UninstallTest {
  // '&' pairs a file with the name under which the player's own file was put aside, '!' marks the
  // uninstaller's files, '^' the installation folder, and ';' and '*' give the menu folders and
  // the shortcut in parts divided by '|'. The braces stand around the whole. bland and title have
  // to be set before the call, as the entry's key name comes from them.
  void InstallTyped() {
    for (const char* f : {"C:\\Games\\Dexo\\data", "C:\\Games\\Dexo\\uninst", "C:\\Menu\\Programs\\Maker",
                          "C:\\Menu\\Programs\\Maker\\Game"})
      files.AddFolder(f);
    const char* lines[] = {"{",
                           "^C:\\Games\\Dexo\\",
                           "&C:\\Games\\Dexo\\save.dat|~DXK0000.TMP",
                           "C:\\Games\\Dexo\\save.dat",
                           "C:\\Games\\Dexo\\game.exe",
                           ":C:\\Games\\Dexo\\data\\",
                           "C:\\Games\\Dexo\\data\\a.dat",
                           ":C:\\Games\\Dexo\\uninst\\",
                           "!C:\\Games\\Dexo\\uninst\\installer.exe",
                           "!C:\\Games\\Dexo\\uninst\\install.txt",
                           ">ゲーム",
                           "?software\\Dexo\\Title",
                           ";C:\\Menu\\Programs|Maker|Game",
                           "*C:\\Menu\\Programs|Maker|Game|Title.lnk",
                           "}"};
    CreateInstallLog(kLog);
    for (const char* line : lines) {
      AppendInstallLog(kLog, line);
      // Just the unmarked lines and the '!' lines name files to create; + 1 skips the mark.
      // save.dat gets the bytes of the installed version here.
      if (line[0] == 'C') files.AddFile(line, "bytes");
      if (line[0] == '!') files.AddFile(line + 1, "MZ");
    }
    files.AddFile("C:\\Menu\\Programs\\Maker\\Game\\Title.lnk", "link");
    // The player's own save.dat, under the name the '&' line gives; the uninstall has to bring it
    // back.
    files.AddFile("C:\\Games\\Dexo\\~DXK0000.TMP", "the player's save");
    WriteRecord(kGame);
    ProgramsEntry entry = {"ゲーム", "\"C:\\Games\\Dexo\\uninst\\installer.exe\" /uninstall", "", "Maker", "1.0", kGame,
                           "20270101", 1};
    ASSERT_TRUE(WriteProgramsEntry(entry));
  }
  bool EntryStands() {
    char key[kEntryKeyNameSize];
    ProgramsEntryKeyName(InstallSettings.bland, InstallSettings.title, key);
    return store.HasKey(std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + key);
  }
};

TEST_F(TypedLogTest, EverythingGoesThePlayersFileComesBackAndTheUninstallerGoesLast) {
  strcpy(InstallSettings.bland, "Dexo");
  strcpy(InstallSettings.title, "Title");
  InstallTyped();
  // A line of another game's Start menu, as a planted log would hold: nothing is acted on.
  const std::string log = files.FileBytes(kLog);
  files.AddFile(kLog, log + "*C:\\Menu\\Programs|Maker|Other|Other.lnk\r\n");
  ExpectLogRefused();
  files.AddFile(kLog, log);
  g_deletions.clear();
  EXPECT_EQ(UninstallGame(), 1);
  EXPECT_EQ(files.FileBytes("C:\\Games\\Dexo\\save.dat"), "the player's save");
  EXPECT_FALSE(files.HasFolder("C:\\Menu\\Programs\\Maker"));
  EXPECT_TRUE(files.HasFolder(kMenu));
  EXPECT_TRUE(RecordGone());
  EXPECT_FALSE(EntryStands());
  // The entry before the uninstaller's files, the log after them, the record last.
  auto at = [&](const std::string& what) {
    // A deletion that was not made gives the size of the list, one past the last index.
    return std::find(g_deletions.begin(), g_deletions.end(), what) - g_deletions.begin();
  };
  char entry[kEntryKeyNameSize];
  ProgramsEntryKeyName("Dexo", "Title", entry);
  const long entryGone = at(std::string("key Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + entry);
  EXPECT_LT(entryGone, at("file C:\\Games\\Dexo\\uninst\\installer.exe"));
  EXPECT_LT(at("file C:\\Games\\Dexo\\uninst\\install.txt"), at("file C:\\Games\\Dexo\\instlog.txt"));
  EXPECT_LT(at("file C:\\Games\\Dexo\\instlog.txt"), at("value gamedir"));
  // Ends the chain: the comparison above would also hold if the record's deletion were absent,
  // since it would then have the largest index.
  EXPECT_LT(at("value gamedir"), (long)g_deletions.size());
}

// Killed at every change in turn: the entry stands only while the
// uninstaller it starts does, and the next uninstall finishes.
TEST_F(TypedLogTest, KilledAtAnyChangeTheEntryStillWorksAndTheNextUninstallFinishes) {
  strcpy(InstallSettings.bland, "Dexo");
  strcpy(InstallSettings.title, "Title");
  for (int changes = 0;; ++changes) {
    SCOPED_TRACE("killed after changes: " + std::to_string(changes));
    ASSERT_LT(changes, 60);
    files.files.clear();
    InstallTyped();
    files.changesUntilKill = changes;
    bool killed = false;
    try {
      // The result is not checked: a killed run has none, and the state left behind is judged
      // below.
      UninstallGame();
    } catch (const FakeKill&) {
      killed = true;
      FreeLogLineTable();
    }
    files.changesUntilKill = -1;
    files.CloseAllStreams();
    // The entry's command starts this installer.exe, so an entry that outlived it would lead
    // nowhere.
    if (EntryStands()) {
      EXPECT_TRUE(files.HasFile("C:\\Games\\Dexo\\uninst\\installer.exe"));
    }
    // Started again from the log beside the game, as the entry does. With
    // the log gone and the record standing, the disc's Uninstall takes the
    // road without a log (its own tests are the install layer's): here,
    // all it has left to do is the record.
    if (files.HasFile(kLog))
      EXPECT_EQ(UninstallGameAt(kGame, 1), 1);
    else if (!RecordGone())
      DeleteInstallRecord();
    // Gathers what is left below the game's folder and the menu; rfind with position 0 tests
    // whether a path begins with the prefix. The prefixes are in lower case like the file system's
    // keys.
    std::vector<std::string> left;
    for (const auto& f : files.files)
      if (f.first.rfind("c:\\games\\dexo\\", 0) == 0 || f.first.rfind("c:\\menu\\", 0) == 0) left.push_back(f.first);
    EXPECT_EQ(left, std::vector<std::string>{"c:\\games\\dexo\\save.dat"});
    EXPECT_EQ(files.FileBytes("C:\\Games\\Dexo\\save.dat"), "the player's save");
    EXPECT_FALSE(files.HasFolder("C:\\Menu\\Programs\\Maker"));
    EXPECT_TRUE(RecordGone());
    EXPECT_FALSE(EntryStands());
    if (!killed) break;
  }
}

TEST_F(UninstallTest, ALogSavedAgainAsUtf8IsReadAsTheTextItHolds) {
  // The first name is 表示 in UTF-8, three bytes a character, while the file below is named in
  // Shift-JIS. The reader has to convert the line before the two can match, and without a
  // byte-order mark it has to tell the encoding from the bytes themselves.
  const std::string utf8 = "C:\\Games\\Dexo\\\xE8\xA1\xA8\xE7\xA4\xBA.txt\r\n>\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\r\n";
  for (const std::string& bom : {std::string(), std::string("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(bom.empty() ? "no byte-order mark" : "a byte-order mark");
    files.AddFolder(kGame);
    files.AddFile("C:\\Games\\Dexo\\表示.txt", "bytes");
    files.AddFile(kLog, bom + utf8);
    WriteRecord(kGame);
    platform.ui.shown.clear();
    EXPECT_EQ(UninstallGame(), 1);
    EXPECT_TRUE(platform.ui.shown.empty());
    EXPECT_FALSE(files.HasFile("C:\\Games\\Dexo\\表示.txt"));
    EXPECT_FALSE(files.HasFolder(kGame));
  }
}

}  // namespace
