/*
 * Drives the main dialog's button roads, its command gate and the uninstaller the
 * installed-programs list starts, without a real window, registry or disc. A FakePlatform supplies
 * files, record, boxes and processes, and a RecordingView notes what the roads ask of the dialog.
 * A typical case writes record values and files, queues the answers the boxes will get, runs one
 * road and then reads back what was shown, started, deleted or left. The roads share global
 * buffers such as InstallSettings, RecordKeyPath and GameExePath, so these must be filled before a
 * road runs. Tests that walk a table make a fresh FakePlatform for each row, which stands in for
 * the fixture's while it lives and keeps boxes and records of one row out of the next.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "install_record.h"
#include "install_settings.h"
#include "installer_state.h"
#include "main_dialog_logic.h"
#include "messages.h"
#include "programs_entry.h"

namespace {

// Keeps the last value of each call. The starting values matter as much as the recorded ones:
// buttonStates or ended still at -1 proves that a road left the buttons or the dialog alone, which
// 0 could not, because 0 is a real argument for both.
struct RecordingView : MainDialogView {
  int buttonStates = -1;  // -1: never set
  int ended = -1;
  int inputEnabled = 1;
  void SetButtonStates(int installed) override { buttonStates = installed; }
  void End(int result) override { ended = result; }
  void EnableInput(int enabled) override { inputEnabled = enabled; }
};

// An arbitrary value that is not null. It is only handed through and compared as the owner of
// boxes, so it need not name a window.
WindowHandle const kDialog = (WindowHandle)0x1234;
// What InstallStub returns: 0 plays an installation the user cancelled, 1 a finished one.
int g_installResult;
int g_installCalls;
int InstallStub() {
  ++g_installCalls;
  return g_installResult;
}

// The globals outlive a test, so SetUp puts back those that most roads read. A test that changes
// bland or title must call BuildRecordKeyPaths again, or RecordKeyPath still names the old key.
struct MainDialogTest : ::testing::Test {
  FakePlatform platform;
  RecordingView view;
  void SetUp() override {
    // Zeroing also clears hasExecmessage, so no message box precedes the game unless a test asks
    // for one.
    memset(&InstallSettings, 0, sizeof InstallSettings);
    strcpy(InstallSettings.caption, "Cap");
    strcpy(InstallSettings.bland, "Brand");
    strcpy(InstallSettings.title, "Game");
    strcpy(SourceDrive, "D:\\");
    GameExePath[0] = 0;
    g_installCalls = 0;
    g_installResult = 1;
    // Must come after bland and title are set, since the key paths are built from them: here
    // "software\Brand\Game".
    BuildRecordKeyPaths();
  }
  // Takes the name first, while WriteRecordValue takes the value first. A failed ASSERT leaves
  // only this helper, not the test that called it; the test is still marked as failed.
  void Record(const char* name, const char* value) { ASSERT_TRUE(WriteRecordValue(value, RecordKeyPath, name)); }
};

// The dialog is 310 by 360 and is centred: (1024 - 310) / 2 = 357 and (768 - 360) / 2 = 204. Odd
// remainders are cut, as 331 / 2 = 165. On a screen smaller than the dialog the place goes
// negative, -10 / 2 = -5, and the 309 by 359 row pins the rounding toward zero: -1 / 2 must give
// 0, where a shift would give -1.
TEST_F(MainDialogTest, PlacesFollowTheScreenSize) {
  const struct {
    int screenWidth, screenHeight, x, y;
  } cases[] = {{1024, 768, 357, 204}, {641, 481, 165, 60}, {300, 300, -5, -30}, {309, 359, 0, 0}};
  for (const auto& c : cases) {
    WindowPlace p[kMainDialogPlaces];
    MainDialogPlaces(c.screenWidth, c.screenHeight, p);
    EXPECT_EQ(p[0].x, c.x) << c.screenWidth;
    EXPECT_EQ(p[0].y, c.y) << c.screenHeight;
    EXPECT_EQ(p[0].width, 310);
    EXPECT_EQ(p[0].height, 360);
  }
  // The buttons are placed in client coordinates, so their numbers do not depend on the screen.
  // Each is 95 wide with a gap of 5: 5 + 95 + 5 = 105, then 205.
  WindowPlace p[kMainDialogPlaces];
  MainDialogPlaces(800, 600, p);
  const int xs[] = {5, 105, 205};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p[i + 1].x, xs[i]);
    EXPECT_EQ(p[i + 1].y, 295);
    EXPECT_EQ(p[i + 1].width, 95);
    EXPECT_EQ(p[i + 1].height, 30);
  }
}

TEST_F(MainDialogTest, KeyPathsAndTheirLimit) {
  EXPECT_STREQ(BrandKeyPath, "software\\Brand");
  EXPECT_STREQ(RecordKeyPath, "software\\Brand\\Game");

  // An empty bland is accepted, and the separator after "software" stays.
  strcpy(InstallSettings.bland, "");
  BuildRecordKeyPaths();
  EXPECT_STREQ(BrandKeyPath, "software\\");
}

// "software\" + bland + "\" + title must fit its 260 bytes when the dialog
// opens. Only Install also needs room for the log line's marker: the record
// key and the caption may then take 258 bytes, and Install refuses longer
// ones before anything is installed, with the message that names them.
TEST_F(MainDialogTest, LogLineLimitHoldsOnlyForInstall) {
  // The key is 9 bytes of "software\", 200 of bland, 1 separator and the title. A title of 48
  // gives 258, the longest that Install takes; 49 gives 259, which still fits 260 bytes with its
  // terminating zero; 50 gives 260, which does not. In the second row both key and caption are too
  // long and the key's message is expected, so the key has to be checked before the caption.
  const struct {
    size_t titleLength, captionLength;  // bland is 200 bytes: the key is 210 + title
    const char* openFatal;
    const char* installFatal;
  } cases[] = {
      {48, 258, "", ""},
      {49, 259, "", kMsgKeyPathTooLong},
      {48, 259, "", "caption文の文字列が長すぎます。"},
      {50, 10, kMsgKeyPathTooLong, 0},
  };
  for (const auto& c : cases) {
    FakePlatform p;
    strcpy(InstallSettings.bland, std::string(200, 'b').c_str());
    strcpy(InstallSettings.title, std::string(c.titleLength, 't').c_str());
    strcpy(InstallSettings.caption, std::string(c.captionLength, 'c').c_str());
    EXPECT_EQ(p.FatalOf(BuildRecordKeyPaths), c.openFatal) << c.titleLength;
    // A 0 marks the row whose key could not be built at all; there is then no valid RecordKeyPath
    // to try Install with. An empty string, by contrast, means that Install must run through
    // without a fatal message.
    if (!c.installFatal) continue;
    EXPECT_EQ(strlen(RecordKeyPath), 210 + c.titleLength);
    g_installCalls = 0;
    EXPECT_EQ(p.FatalOf([&] { InstallButton(view, kDialog, InstallStub); }), c.installFatal) << c.titleLength;
    // The refusal has to come before the installer is called: with a message expected the count
    // stays 0, otherwise it is exactly 1.
    EXPECT_EQ(g_installCalls, c.installFatal[0] ? 0 : 1) << c.titleLength;
  }
}

// The key is 9 + 200 + 1 + 49 = 259 bytes and the caption 259, both one more than Install would
// accept. An installation under such a key must still be startable and removable.
TEST_F(MainDialogTest, RunGameAndUninstallWorkWithA259ByteKey) {
  strcpy(InstallSettings.bland, std::string(200, 'b').c_str());
  strcpy(InstallSettings.title, std::string(49, 't').c_str());
  strcpy(InstallSettings.caption, std::string(259, 'c').c_str());
  ASSERT_EQ(platform.FatalOf(BuildRecordKeyPaths), "");
  ASSERT_EQ(strlen(RecordKeyPath), 259u);
  platform.files.AddFolder("C:\\G");
  platform.files.AddFile("C:\\G\\game.exe", "MZ");
  platform.files.AddFile("C:\\G\\instlog.txt", "C:\\G\\game.exe\r\n");
  Record("gamedir", "C:\\G\\");
  Record("exepath", "C:\\G\\game.exe");
  ASSERT_EQ(ReadInstalledState(), 1);

  // No answer is queued, so this relies on the fake agreeing to the question by default.
  UninstallButton(view, kDialog);
  EXPECT_EQ(platform.LastMessage(), kMsgUninstalled);
  EXPECT_EQ(view.buttonStates, 0);
  EXPECT_FALSE(platform.files.HasFile("C:\\G\\game.exe"));

  // The uninstall took the file and the record with it, so both are put back for the run. The
  // exepath value is not: the run uses GameExePath as ReadInstalledState filled it above.
  Record("gamedir", "C:\\G\\");
  platform.files.AddFile("C:\\G\\game.exe", "MZ");
  ASSERT_TRUE(platform.Ends([&] { RunGameButton(view, kDialog); }));
  EXPECT_EQ(platform.system.currentFolder, "C:\\G\\");
  ASSERT_EQ(platform.system.started.size(), 1u);
}

// The record alone decides: no game file is added to the fake disc, and the state is 1 all the
// same.
TEST_F(MainDialogTest, InstalledStateComesFromExepath) {
  EXPECT_EQ(ReadInstalledState(), 0);
  Record("exepath", "C:\\Games\\Game\\game.exe");
  EXPECT_EQ(ReadInstalledState(), 1);
  EXPECT_STREQ(GameExePath, "C:\\Games\\Game\\game.exe");
}

// The set-up is offered only after an installation that went through and only when the disc
// carries it. Whatever becomes of it, the buttons change to the installed state; a set-up that
// fails to start leaves the question as the only box. A cancelled installation must not touch the
// buttons, hence -1.
TEST_F(MainDialogTest, InstallOffersTheDiscsDirectXSetUp) {
  const struct {
    const char* name;
    int installResult;
    bool dxsetupOnDisc;
    int answer;
    bool startFails;
    size_t questions;
    size_t started;
    int buttonStates;
  } cases[] = {
      {"cancelled install: nothing", 0, true, kIdYes, false, 0, 0, -1},
      {"yes starts and waits", 1, true, kIdYes, false, 1, 1, 1},
      {"no starts nothing", 1, true, kIdNo, false, 1, 0, 1},
      {"no set-up on the disc: no question", 1, false, kIdYes, false, 0, 0, 1},
      {"set-up that cannot start: no message", 1, true, kIdYes, true, 1, 0, 1},
  };
  for (const auto& c : cases) {
    FakePlatform p;
    RecordingView v;
    if (c.dxsetupOnDisc) p.files.AddFile("D:\\DirectX\\dxsetup.exe", "MZ");
    p.ui.answers.push_back(c.answer);
    p.system.startFails = c.startFails;
    g_installResult = c.installResult;
    InstallButton(v, kDialog, InstallStub);
    EXPECT_EQ(p.ui.shown.size(), c.questions) << c.name;
    if (c.questions) {
      EXPECT_EQ(p.ui.shown[0].text, "DirectXをインストールしますか？") << c.name;
      EXPECT_EQ(p.ui.shown[0].title, "DirectXインストール確認") << c.name;
      EXPECT_EQ(p.ui.shown[0].type, (unsigned)kMbYesNo) << c.name;
      EXPECT_EQ(p.ui.shown[0].owner, kDialog) << c.name;
    }
    EXPECT_EQ(p.system.started.size(), c.started) << c.name;
    EXPECT_EQ(v.buttonStates, c.buttonStates) << c.name;
    if (c.started) {
      const FakeStartedProgram& s = p.system.started[0];
      EXPECT_EQ(s.application, "D:\\DirectX\\dxsetup.exe");
      // No command line at all is passed here, unlike the game's start, which passes an empty one.
      EXPECT_FALSE(s.hasCommandLine);
      EXPECT_EQ(s.inheritHandles, 0);
      EXPECT_EQ(s.creationFlags, 0x04000000u | 0x20u);  // CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS
      EXPECT_EQ(s.currentFolder, "D:\\DirectX\\");
      // The road blocks until the set-up has ended, and it may release the process handle only
      // after that wait.
      ASSERT_EQ(p.system.waitedFor.size(), 1u);
      EXPECT_EQ(p.system.closed.size(), 2u);  // thread and process handles released after the wait
    }
  }
}

// What a posted command does while the installation runs: the stub stands
// for InstallGame and sends each button's command back to the dialog, as
// the message loop of one of its boxes or windows would.
RecordingView* g_view;
int g_inputDuringInstall;
int NestingInstallStub() {
  ++g_installCalls;
  // Has to be read in the middle of the installation, because the input is switched on again by
  // the time MainDialogCommand returns.
  g_inputDuringInstall = g_view->inputEnabled;
  // The stub passes itself on, so a nested 1001 that got through would call it again and raise
  // g_installCalls above 1. The result must be 1 even for a command that is dropped.
  for (unsigned long command : {1001ul, 1002ul, 1003ul})
    EXPECT_EQ(MainDialogCommand(*g_view, kDialog, command, NestingInstallStub), 1) << command;
  EXPECT_EQ(MainDialogBusy(), 1);
  return 1;
}

TEST_F(MainDialogTest, CommandsThatArriveWhileAnInstallationRunsStartNothing) {
  g_view = &view;
  // The record and the game file make the nested Run and Uninstall commands able to act. Without
  // them, an empty list of boxes and started programs would say less about the gate.
  Record("gamedir", "C:\\Games\\Game\\");
  strcpy(GameExePath, "C:\\Games\\Game\\game.exe");
  platform.files.AddFile(GameExePath, "MZ");
  EXPECT_EQ(MainDialogCommand(view, kDialog, 1001, NestingInstallStub), 1);
  EXPECT_EQ(g_installCalls, 1);
  EXPECT_EQ(g_inputDuringInstall, 0);  // no input while it ran
  EXPECT_EQ(view.inputEnabled, 1);     // and back afterwards
  EXPECT_TRUE(platform.ui.shown.empty());  // no uninstall question, no execmessage
  EXPECT_TRUE(platform.system.started.empty());
  EXPECT_EQ(view.ended, -1);
  // This comes from the outer installation, which ends normally after the nested commands were
  // dropped.
  EXPECT_EQ(view.buttonStates, 1);
  EXPECT_EQ(MainDialogBusy(), 0);

  // Once it is over, the dialog takes commands again.
  EXPECT_EQ(MainDialogCommand(view, kDialog, 1001, InstallStub), 1);
  EXPECT_EQ(g_installCalls, 2);
  // IDOK and IDCANCEL (Enter, Esc) do nothing.
  for (unsigned long command : {1ul, 2ul}) EXPECT_EQ(MainDialogCommand(view, kDialog, command, InstallStub), 1);
  EXPECT_EQ(g_installCalls, 2);
}

// The set-up's path is simply SourceDrive with "DirectX\dxsetup.exe" behind it, so a drive that is
// a server name works like a letter. Again no answer is queued and the fake's default has to be a
// yes.
TEST_F(MainDialogTest, DirectXIsLookedForUnderANetworkDrive) {
  strcpy(SourceDrive, "\\\\server\\");
  platform.files.AddFile("\\\\server\\DirectX\\dxsetup.exe", "MZ");
  InstallButton(view, kDialog, InstallStub);
  ASSERT_EQ(platform.system.started.size(), 1u);
  EXPECT_EQ(platform.system.started[0].application, "\\\\server\\DirectX\\dxsetup.exe");
}

// The order .com, .exe, .bat, .cmd decides when several files exist, whatever order they were
// added in. A name that has an extension is taken as it is or not at all, so "game.exe" does not
// lead to "game.exe.exe".
TEST_F(MainDialogTest, FindGameProgramSearchesExtensionsLikeExec) {
  const struct {
    const char* path;
    const char* existing;  // ';'-separated
    const char* found;     // 0: none
  } cases[] = {
      {"C:\\G\\game", "C:\\G\\game.exe", "C:\\G\\game.exe"},
      {"C:\\G\\game", "C:\\G\\game.exe;C:\\G\\game.com", "C:\\G\\game.com"},
      {"C:\\G\\game", "C:\\G\\game.cmd;C:\\G\\game.bat", "C:\\G\\game.bat"},
      {"C:\\G\\game", "C:\\G\\game", 0},  // no extension: the bare name is not tried
      {"C:\\G\\game.exe", "C:\\G\\game.exe", "C:\\G\\game.exe"},
      {"C:\\G\\game.exe", "C:\\G\\game.exe.exe", 0},
      {"C:\\G.d\\game", "C:\\G.d\\game.exe", "C:\\G.d\\game.exe"},  // a dot in a folder is no extension
      // 表 is 0x95 0x5C: its trail byte is no separator, so "表.d" is one file name with an extension
      {"C:\\\x95\x5c.d", "C:\\\x95\x5c.d", "C:\\\x95\x5c.d"},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    FakePlatform p;
    std::string existing = c.existing;
    // Splits the list at ';'. For "C:\G\game.exe;C:\G\game.com" the first piece ends at 13 and the
    // next starts at 14. The last piece ends at the string's size, so start becomes size + 1 and
    // the loop stops. An empty list adds no file.
    for (size_t start = 0; start < existing.size();) {
      size_t end = existing.find(';', start);
      if (end == std::string::npos) end = existing.size();
      p.files.AddFile(existing.substr(start, end - start), "x");
      start = end + 1;
    }
    char found[260] = "";
    EXPECT_EQ(FindGameProgram(c.path, found, sizeof found), c.found ? 1 : 0) << c.path;
    if (c.found) {
      EXPECT_STREQ(found, c.found) << c.path;
    }
  }
}

TEST_F(MainDialogTest, RunGameStartsTheRecordedProgramInItsFolderAndEnds) {
  Record("gamedir", "C:\\Games\\Game\\");
  strcpy(GameExePath, "C:\\Games\\Game\\game.exe");
  platform.files.AddFile(GameExePath, "MZ");
  InstallSettings.hasExecmessage = 1;
  strcpy(InstallSettings.execmessage, "Have fun");

  FakeExit ended;
  ASSERT_TRUE(platform.Ends([&] { RunGameButton(view, kDialog); }, &ended));
  // RunGameButton does not return when the game starts, which is why the call runs inside Ends.
  EXPECT_FALSE(ended.normal);  // at once, no destructors
  EXPECT_EQ(ended.code, 0);
  EXPECT_EQ(platform.system.currentFolder, "C:\\Games\\Game\\");
  ASSERT_EQ(platform.ui.shown.size(), 1u);
  EXPECT_EQ(platform.ui.shown[0].text, "Have fun");
  EXPECT_EQ(platform.ui.shown[0].title, "実行確認");
  EXPECT_EQ(platform.ui.shown[0].owner, kDialog);
  ASSERT_EQ(platform.system.started.size(), 1u);
  const FakeStartedProgram& s = platform.system.started[0];
  EXPECT_EQ(s.application, "C:\\Games\\Game\\game.exe");
  EXPECT_TRUE(s.hasCommandLine);
  EXPECT_EQ(s.commandLine, "");  // empty, not even the program's name
  EXPECT_EQ(s.inheritHandles, 1);
  EXPECT_EQ(s.creationFlags, 0u);
  // The game gets its folder by inheritance: the road first makes gamedir the current folder of
  // this process, and a program started without a folder of its own takes over that one.
  EXPECT_FALSE(s.hasCurrentFolder);
  // The process ends with the dialog still open; End belongs to the failure road only.
  EXPECT_EQ(view.ended, -1);
}

// Both failures look the same to the user: one box, then the dialog ends with 0. The message
// quotes GameExePath as recorded, without the ".exe" that the search added in the second row.
TEST_F(MainDialogTest, RunGameWithoutAProgramTellsTheUserAndEndsTheDialog) {
  const struct {
    const char* what;
    bool programThere;
    bool startFails;
  } cases[] = {{"no program", false, false}, {"a program that does not start", true, true}};
  for (const auto& c : cases) {
    FakePlatform p;
    RecordingView v;
    strcpy(GameExePath, "C:\\Games\\Game\\game");
    if (c.programThere) p.files.AddFile("C:\\Games\\Game\\game.exe", "MZ");
    p.system.startFails = c.startFails;
    EXPECT_EQ(RunGameButton(v, kDialog), 0) << c.what;
    EXPECT_EQ(v.ended, 0) << c.what;
    ASSERT_EQ(p.ui.shown.size(), 1u) << c.what;  // no execmessage: only the error
    EXPECT_EQ(p.ui.shown[0].text, "ゲーム\"C:\\Games\\Game\\game\"を起動できません。") << c.what;
    EXPECT_EQ(p.ui.shown[0].title, "起動エラー") << c.what;
    EXPECT_EQ(p.ui.shown[0].type, (unsigned)kMbOk) << c.what;
    EXPECT_EQ(p.ui.shown[0].owner, kDialog) << c.what;
    EXPECT_EQ(p.system.currentFolder, "") << c.what;  // no gamedir: the folder stays
  }
}

// One row of the uninstall table. The titles are those of the boxes owned by the dialog, in order;
// buttonStates is -1 when the buttons must stay as they are; recordLeft holds for the record and
// the installed-programs entry alike.
struct UninstallCase {
  const char* name;
  bool installed;  // a log and a record that uninstall can remove
  int firstAnswer, secondAnswer;
  std::vector<std::string> titles;
  int buttonStates;
  bool recordLeft;
};

TEST_F(MainDialogTest, UninstallAsksThenRemovesOrFallsBackToTheRecord) {
  const UninstallCase cases[] = {
      {"no at the question: nothing", true, kIdNo, 0, {"アンインストールの確認"}, -1, true},
      {"success", true, kIdYes, 0, {"アンインストールの確認", "アンインストール完了確認"}, 0, false},
      {"failure answered no keeps all", false, kIdYes, kIdNo, {"アンインストールの確認", "アンインストール失敗"}, -1,
       true},
      {"failure answered yes deletes the record", false, kIdYes, kIdYes,
       {"アンインストールの確認", "アンインストール失敗"}, 0, false},
  };
  for (const UninstallCase& c : cases) {
    FakePlatform p;
    RecordingView v;
    if (c.installed) {
      p.files.AddFolder("C:\\G");
      p.files.AddFile("C:\\G\\data.txt", "x");
      p.files.AddFile("C:\\G\\instlog.txt", "C:\\G\\data.txt\r\n");
      ASSERT_TRUE(WriteRecordValue("C:\\G\\", RecordKeyPath, "gamedir"));
    }
    // A failing uninstall: the record names a folder without a log.
    if (!c.installed) {
      ASSERT_TRUE(WriteRecordValue("C:\\Nowhere\\", RecordKeyPath, "gamedir"));
    }
    ASSERT_TRUE(WriteRecordValue("C:\\G\\game.exe", RecordKeyPath, "exepath"));
    // The entry names the folder the record names: it is known by it.
    const char* folder = c.installed ? "C:\\G\\" : "C:\\Nowhere\\";
    ProgramsEntry entry = {"Cap", "\"C:\\G\\uninst\\installer.exe\" /uninstall", "", "", "", folder, "20270102", 1};
    ASSERT_TRUE(WriteProgramsEntry(entry));
    // A failed uninstall shows the log reader's own box before the question.
    p.ui.answers = {c.firstAnswer, kIdOk, c.secondAnswer};

    UninstallButton(v, kDialog);

    std::vector<std::string> titles;
    // Filtering by owner leaves out the log reader's own box, so a failed uninstall counts two
    // titles here although more boxes were shown.
    for (const ShownMessage& m : p.ui.shown)
      if (m.owner == kDialog) titles.push_back(m.title);
    EXPECT_EQ(titles, c.titles) << c.name;
    EXPECT_EQ(p.ui.shown[0].text, "Capをアンインストールします。よろしいですか？") << c.name;
    EXPECT_EQ(v.buttonStates, c.buttonStates) << c.name;
    char value[260];
    EXPECT_EQ(ReadRecordValue(value, RecordKeyPath, "exepath", sizeof value) == 1, c.recordLeft) << c.name;
    // The installed-programs entry goes and stays with the record.
    EXPECT_EQ(p.store.HasKey("software\\microsoft\\windows\\currentversion\\uninstall\\brand_game"), c.recordLeft)
        << c.name;
    // The name is a char pointer; without the std::string the comparison would be between
    // addresses.
    if (c.name == std::string("success")) {
      EXPECT_FALSE(p.files.HasFile("C:\\G\\data.txt"));
      EXPECT_EQ(p.ui.shown.back().text, "アンインストールしました。");
    }
  }
}

// A file that stands (the game still running) is named before the question.
TEST_F(MainDialogTest, TheFailureQuestionNamesTheFirstFileThatStands) {
  FakePlatform p;
  RecordingView v;
  p.files.AddFolder("C:\\G");
  for (const char* f : {"C:\\G\\a.txt", "C:\\G\\held.dat", "C:\\G\\held2.dat"}) p.files.AddFile(f, "x");
  p.files.AddFile("C:\\G\\instlog.txt", "C:\\G\\a.txt\r\nC:\\G\\held.dat\r\nC:\\G\\held2.dat\r\n");
  // Two files stand, so that the test can tell the first from the last: only held.dat may appear
  // in the message.
  p.files.undeletable.insert(FakeFileSystem::Key("C:\\G\\held.dat"));
  p.files.undeletable.insert(FakeFileSystem::Key("C:\\G\\held2.dat"));
  ASSERT_TRUE(WriteRecordValue("C:\\G\\", RecordKeyPath, "gamedir"));
  ASSERT_TRUE(WriteRecordValue("C:\\G\\game.exe", RecordKeyPath, "exepath"));
  // Two answers are enough here. The log can be read, so no box of the log reader comes between
  // the question and the failure box.
  p.ui.answers = {kIdYes, kIdNo};
  UninstallButton(v, kDialog);
  ASSERT_GE(p.ui.shown.size(), 2u);
  EXPECT_EQ(p.ui.shown.back().title, "アンインストール失敗");
  EXPECT_EQ(p.ui.shown.back().text,
            "ファイル\"C:\\G\\held.dat\"を削除できません。"
            "アンインストールに失敗しました。レジストリのインストール情報を削除しますか？");
  // A failed uninstall does not put back what it had already deleted.
  EXPECT_FALSE(p.files.HasFile("C:\\G\\a.txt"));
}

TEST_F(MainDialogTest, ASetUpThatAsksForRightsIsStartedWithConsentAndWaitedFor) {
  platform.files.AddFile("D:\\DirectX\\dxsetup.exe", "MZ");
  platform.system.needsElevation = true;
  platform.ui.answers = {kIdYes};
  InstallButton(view, kDialog, InstallStub);
  EXPECT_TRUE(platform.system.started.empty());
  // The fake notes a start with consent as "program|folder". The ordinary start must not be
  // recorded as well, or the set-up would run twice.
  EXPECT_EQ(platform.system.startedElevated, (std::vector<std::string>{"D:\\DirectX\\dxsetup.exe|D:\\DirectX\\"}));
  ASSERT_EQ(platform.system.waitedFor.size(), 1u);
  // This start yields a single handle, which is waited for and then closed; the ordinary start has
  // two to close, thread and process.
  EXPECT_EQ(platform.system.closed, platform.system.waitedFor);
  EXPECT_EQ(view.buttonStates, 1);
}

// The uninstaller beside the game, relaunched by the installed-programs
// list: only the installation it lies in, as this user recorded it.
TEST_F(MainDialogTest, TheListsUninstallerRemovesOnlyItsOwnInstallation) {
  const struct {
    const char* what;
    const char* recorded;  // gamedir; 0: none
    const char* menuLine;  // the log's Start-menu line
    bool uninstalls;
  } cases[] = {
      {"its own installation", "C:\\G\\", "", true},
      {"the same folder in other letters", "c:\\g\\", "", true},
      // The uninstaller works from its own log: the record of a later
      // installation elsewhere, or none, does not keep it from removing this one.
      {"the record names another installation", "C:\\Other\\", "", true},
      {"no record (deleted by a cleaner, or never written)", 0, "", true},
      {"no record, this user's Start menu", 0, ";C:\\Users\\u\\Start Menu\\Programs|M|Cap\r\n", true},
      {"no record, another user's Start menu", 0, ";C:\\Users\\other\\Start Menu\\Programs|M|Cap\r\n", false},
      {"another folder, another user's Start menu", "C:\\Other\\",
       ";C:\\Users\\other\\Start Menu\\Programs|M|Cap\r\n", false},
  };
  for (const auto& c : cases) {
    FakePlatform p;
    // The running program is the copy in the temp folder, while SourcePath, set below, names the
    // uninstaller beside the game. The installation to remove is found from the latter.
    p.system.modulePath = "C:\\Users\\u\\Temp\\installer.exe";
    // Given without a folder because the control file is read from the current one. Its bland and
    // title are those of SetUp, so the literal "software\Brand\Game" below is the same key as
    // RecordKeyPath.
    p.files.AddFile("install.txt", "caption \"Cap\"\r\nmaker \"M\"\r\ntitle \"Game\"\r\nbland \"Brand\"\r\n");
    p.files.AddFolder("C:\\G");
    p.files.AddFolder("C:\\G\\uninst");
    p.files.AddFile("C:\\G\\uninst\\installer.exe", "MZ");
    p.files.AddFile("C:\\G\\instlog.txt",
                    std::string(":C:\\G\\uninst\\\r\n!C:\\G\\uninst\\installer.exe\r\n") + c.menuLine);
    ASSERT_TRUE(WriteRecordValue("C:\\Users\\u\\Start Menu\\Programs",
                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs"));
    if (c.recorded) {
      ASSERT_TRUE(WriteRecordValue(c.recorded, "software\\Brand\\Game", "gamedir"));
      ASSERT_TRUE(WriteRecordValue("C:\\G\\game.exe", "software\\Brand\\Game", "exepath"));
    }
    strcpy(SourcePath, "C:\\G\\uninst\\installer.exe");
    p.ui.answers = {kIdYes, kIdOk};
    RunListUninstaller();
    ASSERT_FALSE(p.ui.shown.empty()) << c.what;
    // There is no main dialog on this road, so no box may have an owner.
    for (const ShownMessage& m : p.ui.shown) EXPECT_EQ(m.owner, nullptr) << c.what;
    if (c.uninstalls) {
      EXPECT_EQ(p.ui.shown[0].text, "Capをアンインストールします。よろしいですか？") << c.what;
      EXPECT_EQ(p.ui.shown.back().text, "アンインストールしました。") << c.what;
      EXPECT_EQ(p.system.currentFolder, "C:\\Users\\u\\Temp\\") << c.what << ": out of the folder it removes";
      EXPECT_FALSE(p.files.HasFolder("C:\\G\\uninst")) << c.what;
      char value[kPathSize];
      // The pointer is tested first, since a std::string must not be made from a null pointer.
      // Only the row that records "C:\Other\" expects its record to survive the uninstall.
      bool another = c.recorded && std::string(c.recorded) == "C:\\Other\\";
      EXPECT_EQ(ReadRecordValue(value, "software\\Brand\\Game", "gamedir", kPathSize) == 1, another)
          << c.what << ": only another installation's record stays";
    } else {
      // A refusal is one box and nothing else: no question is asked, and the log and the
      // uninstaller remain for the user who installed the game.
      ASSERT_EQ(p.ui.shown.size(), 1u) << c.what;
      EXPECT_EQ(p.ui.shown[0].text,
                "\"C:\\G\\\"のインストールは、このユーザーのインストール情報にありません。何も削除していません。"
                "インストールしたユーザーで実行してください。")
          << c.what;
      EXPECT_TRUE(p.files.HasFile("C:\\G\\uninst\\installer.exe")) << c.what;
      EXPECT_TRUE(p.files.HasFile("C:\\G\\instlog.txt")) << c.what;
    }
  }
}

// A current folder inside the installation (the uninstaller beside the game
// started by hand) would keep its folder from being removed.
TEST_F(MainDialogTest, TheUninstallLeavesACurrentFolderInsideTheInstallation) {
  // The folder left for is the one the running program lies in. Letter case must not matter, as
  // "c:\g\" shows, and the comparison has to respect the separator: "C:\Games" begins with "C:\G"
  // but not with "C:\G\".
  const struct {
    const char* current;
    const char* after;
  } cases[] = {
      {"C:\\G\\uninst", "C:\\WINDOWS\\temp\\"},
      {"c:\\g\\", "C:\\WINDOWS\\temp\\"},
      {"D:\\", "D:\\"},        // the disc's: unchanged
      {"C:\\Games", "C:\\Games"},  // shares only the front of the name
  };
  for (const auto& c : cases) {
    FakePlatform p;
    p.system.modulePath = "C:\\WINDOWS\\temp\\installer.exe";
    p.system.currentFolder = c.current;
    p.files.AddFolder("C:\\G");
    // An empty log is a valid one: nothing is listed, and the uninstall still counts as done, so
    // UninstallRoad returns 1.
    p.files.AddFile("C:\\G\\instlog.txt", "");
    ASSERT_TRUE(WriteRecordValue("C:\\G\\", RecordKeyPath, "gamedir"));
    p.ui.answers = {kIdYes, kIdOk};
    EXPECT_EQ(UninstallRoad(kDialog), 1) << c.current;
    EXPECT_EQ(p.system.currentFolder, c.after) << c.current;
  }
}

}  // namespace
