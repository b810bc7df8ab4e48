#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "fake_platform.h"
#include "installer_state.h"
#include "messages.h"
#include "startup.h"

namespace {

int g_dialogOpened;
int OpenDialogStub() {
  ++g_dialogOpened;
  return 0;
}

struct StartupTest : ::testing::Test {
  FakePlatform platform;
  // Declared after platform so that it is destroyed first: it releases its mutex through the fake,
  // which must still be there.
  InstanceGuard guard;
  void SetUp() override {
    g_dialogOpened = 0;
    platform.system.modulePath = "D:\\setup\\installer.exe";
    platform.system.windowsFolder = "C:\\WINDOWS";
    platform.files.AddFolder("C:\\WINDOWS");
    // The temp folder is left out on purpose, so a test that needs it beforehand has to add it.
    platform.files.AddFolder("D:\\setup");
    // The text "MZ disc" marks this file, so that a test can tell which program ended up at the
    // copy path.
    platform.files.AddFile("D:\\setup\\installer.exe", "MZ disc");
  }
  int Run(const char* argument) { return RunInstaller(argument, &guard, OpenDialogStub); }
};

TEST(ArgumentFromCommandLine, FollowsTheEntryPointsRules) {
  // The program name ends at its closing quote, or at a blank when it is not quoted. Blanks and
  // control bytes behind it are skipped, and the rest is taken as it stands, with inner blanks,
  // quotes and trailing blanks. An unclosed quote swallows the whole line and leaves no argument.
  const struct {
    const char* line;
    const char* argument;
  } cases[] = {
      {"installer.exe", ""},
      {"\"C:\\disc\\installer.exe\"", ""},  // what Wine hands a program started without a command line
      {"\"C:\\Program Files\\x.exe\" D:\\setup\\installer.exe", "D:\\setup\\installer.exe"},
      {"x.exe   D:\\a b\\i.exe  ", "D:\\a b\\i.exe  "},  // blanks in front go, behind stay
      {"x.exe\t\x01\x1f D:\\i.exe", "D:\\i.exe"},
      {"\"x.exe\"D:\\i.exe", "D:\\i.exe"},
      {"\"unclosed", ""},
      {"x.exe \"quoted\"", "\"quoted\""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(ArgumentFromCommandLine(c.line), c.argument) << c.line;
}

TEST_F(StartupTest, DiscProcessCopiesItselfAndRelaunchesWithItsPath) {
  // Another program's installer.exe, which the earlier relaunch wrote over.
  platform.files.AddFile("C:\\WINDOWS\\temp\\installer.exe", "MZ old");
  platform.files.AddFolder("C:\\WINDOWS\\temp");
  platform.files.readOnly.insert(FakeFileSystem::Key("C:\\WINDOWS\\temp\\installer.exe"));
  platform.files.readOnly.insert(FakeFileSystem::Key("D:\\setup\\installer.exe"));

  FakeExit ended;
  ASSERT_TRUE(platform.Ends([&] { Run(""); }, &ended));
  EXPECT_FALSE(ended.normal);  // ends at once, no destructors
  EXPECT_EQ(ended.code, 0);
  EXPECT_EQ(platform.files.FileBytes("C:\\WINDOWS\\temp\\installer.exe"), "MZ old");
  EXPECT_EQ(platform.files.FileBytes("C:\\WINDOWS\\temp\\dexoinst-1.exe"), "MZ disc");
  EXPECT_FALSE(platform.files.readOnly.count(FakeFileSystem::Key("C:\\WINDOWS\\temp\\dexoinst-1.exe")))
      << "the copy of a read-only disc file is writable";
  ASSERT_EQ(platform.system.started.size(), 1u);
  const FakeStartedProgram& p = platform.system.started[0];
  EXPECT_EQ(p.application, "C:\\WINDOWS\\temp\\dexoinst-1.exe");
  EXPECT_EQ(p.commandLine, "\"C:\\WINDOWS\\temp\\dexoinst-1.exe\" D:\\setup\\installer.exe");
  EXPECT_STREQ(ArgumentFromCommandLine(p.commandLine.c_str()), "D:\\setup\\installer.exe");
  EXPECT_EQ(p.inheritHandles, 1);
  EXPECT_EQ(p.creationFlags, 0u);
  EXPECT_FALSE(p.hasCurrentFolder);
  EXPECT_EQ(g_dialogOpened, 0);
  EXPECT_TRUE(platform.ui.shown.empty());
}

TEST_F(StartupTest, QuotedCopyPathKeepsAWindowsFolderWithBlanksWhole) {
  platform.system.windowsFolder = "C:\\My Windows";
  platform.files.AddFolder("C:\\My Windows");
  ASSERT_TRUE(platform.Ends([&] { Run(""); }));
  ASSERT_EQ(platform.system.started.size(), 1u);
  // Without the quotes the name would end at "C:\My", and the argument would start with
  // "Windows\temp\installer.exe".
  EXPECT_STREQ(ArgumentFromCommandLine(platform.system.started[0].commandLine.c_str()),
               "D:\\setup\\installer.exe");
}

TEST_F(StartupTest, TempFolderIsCreatedOnceWhenMissingAndUsedAsItIs) {
  ASSERT_TRUE(platform.Ends([&] { Run(""); }));
  EXPECT_TRUE(platform.files.HasFolder("C:\\WINDOWS\\temp"));
  // No pause means that the new folder is found at the first look after it was made.
  EXPECT_EQ(platform.system.pauses, 0);
}

TEST_F(StartupTest, TempFolderThatAppearsLateIsWaitedFor) {
  platform.files.failCreateFolder = true;
  // AddFolder works on the fake directly and so gets past failCreateFolder, as if another process
  // had made the folder during the third pause.
  platform.system.onPause = [](FakeProcesses* s) {
    if (s->pauses == 3) static_cast<FakeFileSystem&>(Files()).AddFolder("C:\\WINDOWS\\temp");
  };
  ASSERT_TRUE(platform.Ends([&] { Run(""); }));
  EXPECT_EQ(platform.system.pauses, 3);
  EXPECT_EQ(platform.system.started.size(), 1u);
}

TEST_F(StartupTest, TempFolderThatNeverAppearsEndsTheWaitWithAMessage) {
  platform.files.failCreateFolder = true;
  EXPECT_EQ(Run(""), 0);
  // The wait is bounded: after 1500 pauses the program gives up, where it would otherwise hang
  // without a window.
  EXPECT_EQ(platform.system.pauses, 1500);
  ASSERT_EQ(platform.ui.shown.size(), 1u);
  EXPECT_EQ(platform.ui.shown[0].text, "一時フォルダ\"C:\\WINDOWS\\temp\\\"が作れません。");
  EXPECT_EQ(platform.ui.shown[0].title, kTitleStartError);
  EXPECT_TRUE(platform.system.started.empty());
}

TEST_F(StartupTest, TempFolderInaccessibleForAnotherReasonIsNotCreated) {
  // This folder gives an error other than not being there, and only a folder that is not there may
  // be created.
  platform.files.inaccessible.insert(FakeFileSystem::Key("C:\\WINDOWS\\temp\\"));
  EXPECT_EQ(Run(""), 0);
  EXPECT_FALSE(platform.files.HasFolder("C:\\WINDOWS\\temp"));
}

// The temp folder is everyone's: a copy is always a file made new under a
// name of its own; what lies under such a name is deleted only when it is
// this user's and no longer runs, and never started.
TEST_F(StartupTest, ACopyIsMadeNewBesideWhatOthersLeftUnderItsNames) {
  const std::string first = "C:\\WINDOWS\\temp\\dexoinst-1.exe", second = "C:\\WINDOWS\\temp\\dexoinst-2.exe";
  const struct {
    const char* what;
    bool othersFile, readOnly, heldOpen;  // of the file lying under the first name
    bool staysThere;
  } cases[] = {
      {"this user's copy an earlier run left", false, false, false, false},
      {"another user's file", true, false, false, true},
      {"a read-only file", false, true, false, true},
      {"a copy that still runs", false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform p;
    p.system.modulePath = "D:\\setup\\installer.exe";
    for (const char* f : {"C:\\WINDOWS", "C:\\WINDOWS\\temp", "D:\\setup"}) p.files.AddFolder(f);
    p.files.AddFile("D:\\setup\\installer.exe", "MZ disc");
    p.files.AddFile(first, "MZ foreign");
    if (c.othersFile) p.system.othersFiles.insert(first);
    if (c.readOnly) p.files.readOnly.insert(FakeFileSystem::Key(first));
    if (c.heldOpen) p.files.undeletable.insert(FakeFileSystem::Key(first));

    ASSERT_TRUE(p.Ends([&] { RunInstaller("", &guard, OpenDialogStub); }));
    ASSERT_EQ(p.system.started.size(), 1u);
    EXPECT_EQ(p.files.HasFile(first) && p.files.FileBytes(first) == "MZ foreign", c.staysThere);
    const std::string& copy = c.staysThere ? second : first;
    EXPECT_EQ(p.system.started[0].application, copy);
    EXPECT_EQ(p.files.FileBytes(copy), "MZ disc");
    EXPECT_TRUE(p.ui.shown.empty());
    EXPECT_EQ(p.files.openStreams(), 0);
  }
}

// Names that only look like a copy's are nobody's copy: they stay.
TEST_F(StartupTest, OnlyTheCopiesOwnNamesAreTakenForWhatAnEarlierRunLeft) {
  platform.files.AddFolder("C:\\WINDOWS\\temp");
  const char* const kept[] = {"dexoinst-0.exe", "dexoinst-01.exe", "dexoinst-100.exe", "dexoinst-1.exe.txt",
                              "dexoinst-.exe", "installer.exe", "dexoinst-1x.exe"};
  for (const char* name : kept) platform.files.AddFile(std::string("C:\\WINDOWS\\temp\\") + name, "x");
  platform.files.AddFile("C:\\WINDOWS\\temp\\dexoinst-99.exe", "MZ left");
  ASSERT_TRUE(platform.Ends([&] { Run(""); }));
  for (const char* name : kept) EXPECT_TRUE(platform.files.HasFile(std::string("C:\\WINDOWS\\temp\\") + name)) << name;
  EXPECT_FALSE(platform.files.HasFile("C:\\WINDOWS\\temp\\dexoinst-99.exe"));
}

TEST_F(StartupTest, DiscProcessWhileACopyRunsRefusesItselfAndTouchesNothing) {
  platform.files.AddFolder("C:\\WINDOWS\\temp");
  platform.files.AddFile("C:\\WINDOWS\\temp\\installer.exe", "MZ running");
  // The name is entered as if another process had made the mutex. It has to be tested before the
  // copy is written, or the running program's file would be touched.
  platform.system.mutexes.insert("dexoinstmutex");
  EXPECT_EQ(Run(""), 0);
  EXPECT_TRUE(platform.system.started.empty());
  EXPECT_EQ(platform.files.FileBytes("C:\\WINDOWS\\temp\\installer.exe"), "MZ running");
  ASSERT_EQ(platform.ui.shown.size(), 1u);
  EXPECT_EQ(platform.ui.shown[0].text, "同時に二つ実行しないでください");
  EXPECT_EQ(platform.ui.shown[0].title, "起動エラー");
}

TEST_F(StartupTest, NoCopyIsToldAndNoStartTakesItsCopyAway) {
  platform.files.AddFolder("C:\\WINDOWS\\temp");
  platform.files.unwritable.insert(FakeFileSystem::Key("C:\\WINDOWS\\temp"));
  EXPECT_EQ(Run(""), 0);
  EXPECT_TRUE(platform.system.started.empty());
  EXPECT_EQ(platform.LastMessage(), "一時フォルダ\"C:\\WINDOWS\\temp\\\"にファイルを作れません。");

  platform.files.unwritable.clear();
  platform.ui.shown.clear();
  platform.system.startFails = true;
  EXPECT_EQ(Run(""), 0);
  EXPECT_TRUE(platform.ui.shown.empty());
  EXPECT_FALSE(platform.files.HasFile("C:\\WINDOWS\\temp\\dexoinst-1.exe"));
}

TEST_F(StartupTest, CopyProcessTakesTheGuardAndOpensTheDialog) {
  // Different entries and fields are dirtied, to show that the whole table is emptied and not just
  // its first entry.
  strcpy(ShortcutTable[4].name, "left over");
  strcpy(ShortcutTable[2].target, "left over");
  EXPECT_EQ(Run("D:\\setup\\installer.exe  "), 0);
  EXPECT_STREQ(SourcePath, "D:\\setup\\installer.exe  ");
  EXPECT_EQ(g_dialogOpened, 1);
  EXPECT_EQ(platform.system.mutexes.count("dexoinstmutex"), 1u);
  EXPECT_NE(guard.mutex, nullptr);
  for (const ShortcutEntry& e : ShortcutTable) {
    EXPECT_EQ(e.name[0], 0);
    EXPECT_EQ(e.target[0], 0);
  }
  EXPECT_TRUE(platform.system.started.empty());
}

TEST_F(StartupTest, SecondCopyProcessIsRefused) {
  // There before the test, or made by a copy started at the same instant
  // between this one's test and its creation.
  for (bool meanwhile : {false, true}) {
    FakePlatform p;
    InstanceGuard g;
    g_dialogOpened = 0;
    (meanwhile ? p.system.mutexesMadeMeanwhile : p.system.mutexes).insert("dexoinstmutex");
    EXPECT_EQ(RunInstaller("D:\\setup\\installer.exe", &g, OpenDialogStub), 0);
    EXPECT_EQ(g_dialogOpened, 0) << meanwhile;
    EXPECT_EQ(g.mutex, nullptr) << meanwhile;
    // Creating a mutex that already exists still gives a handle, which must be closed. When the
    // first test finds the mutex, none is created and nothing needs closing.
    EXPECT_EQ(p.system.closed.size(), meanwhile ? 1u : 0u) << "the handle to the other's mutex is closed";
    ASSERT_EQ(p.ui.shown.size(), 1u);
    EXPECT_EQ(p.ui.shown[0].text, "同時に二つ実行しないでください");
    EXPECT_EQ(p.ui.shown[0].title, "起動エラー");
    EXPECT_EQ(p.ui.shown[0].type, (unsigned)kMbOk);
    EXPECT_EQ(p.ui.shown[0].owner, nullptr);
  }
}

TEST_F(StartupTest, ArgumentOver255BytesIsRefusedNotCut) {
  std::string a255(255, 'a'), a256(256, 'a');
  EXPECT_EQ(Run(a255.c_str()), 0);
  EXPECT_EQ(std::string(SourcePath), a255);
  EXPECT_EQ(g_dialogOpened, 1);

  // The first run's mutex is still there and would get the second one refused as a second copy,
  // before its argument mattered.
  platform.system.mutexes.clear();
  SourcePath[0] = 0;
  EXPECT_EQ(Run(a256.c_str()), 0);
  // Still 1 from the first run, so the dialog did not open again.
  EXPECT_EQ(g_dialogOpened, 1);
  EXPECT_EQ(SourcePath[0], 0);
  EXPECT_EQ(platform.LastMessage(), kMsgArgumentTooLong);
}

TEST_F(StartupTest, GuardReleasesItsMutexWhenDestroyed) {
  {
    InstanceGuard g;
    // The call returns with the mutex still held. It is let go only when g is destroyed at the
    // closing brace, so the guard has to live as long as the program should count as running.
    RunInstaller("D:\\x.exe", &g, OpenDialogStub);
  }
  ASSERT_EQ(platform.system.released.size(), 1u);
  EXPECT_EQ(platform.system.released[0], "dexoinstmutex");
  InstanceGuard unused;  // never taken: nothing to release
}

// Where no file can be made in the Windows temp folder (a limited
// account), the user's own temp folder.
TEST_F(StartupTest, ACopyThatCannotBeMadeInTheWindowsTempFolderGoesToTheUsersOwn) {
  const struct {
    const char* what;
    const char* userTemp;  // "": none
    const char* started;   // 0: refused
  } cases[] = {
      {"the user's temp folder", "C:\\Users\\u\\Temp\\", "C:\\Users\\u\\Temp\\dexoinst-1.exe"},
      {"no user temp folder", "", 0},
  };
  for (const auto& c : cases) {
    FakePlatform p;
    p.system.modulePath = "D:\\setup\\installer.exe";
    for (const char* f : {"C:\\WINDOWS", "C:\\WINDOWS\\temp", "C:\\Users", "C:\\Users\\u", "C:\\Users\\u\\Temp", "D:\\setup"})
      p.files.AddFolder(f);
    p.files.AddFile("D:\\setup\\installer.exe", "MZ disc");
    p.files.unwritable.insert(FakeFileSystem::Key("C:\\WINDOWS\\temp"));
    p.system.userTempFolder = c.userTemp;
    bool ended = p.Ends([&] { RunInstaller("", &guard, OpenDialogStub); });
    EXPECT_EQ(ended, c.started != 0) << c.what;
    if (c.started) {
      ASSERT_EQ(p.system.started.size(), 1u) << c.what;
      EXPECT_EQ(p.system.started[0].application, c.started) << c.what;
      EXPECT_EQ(p.files.FileBytes(c.started), "MZ disc") << c.what;
    } else {
      EXPECT_TRUE(p.system.started.empty()) << c.what;
      EXPECT_EQ(p.ui.shown.size(), 1u) << c.what;
    }
  }
}

// A copy cannot delete its own file while it runs: in the user's own temp
// folder it asks Windows to delete it at the next start, never in the
// Windows temp folder that every user writes.
TEST_F(StartupTest, TheCopyAsksForItsFileToGoAtRestartOnlyInTheUsersOwnTempFolder) {
  const struct {
    const char* module;
    bool atRestart;
  } cases[] = {
      {"C:\\WINDOWS\\temp\\dexoinst-3.exe", false},
      {"C:\\Users\\u\\Temp\\dexoinst-1.exe", true},
      {"C:\\Users\\u\\Temp\\installer.exe", false},  // started by hand: not a copy of ours
      {"D:\\setup\\installer.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    FakePlatform p;
    InstanceGuard g;
    p.system.userTempFolder = "C:\\Users\\u\\Temp\\";
    p.system.modulePath = c.module;
    EXPECT_EQ(RunInstaller("D:\\setup\\installer.exe", &g, OpenDialogStub), 0);
    EXPECT_EQ(p.files.deletedAtRestart, c.atRestart ? std::vector<std::string>{c.module} : std::vector<std::string>{});
  }
}

// The installed-programs list starts the uninstaller beside the game with
// "/uninstall": it relaunches as from the disc, in its own folder, and the
// copy runs the uninstaller, not the main dialog.
int g_uninstallerRan;
int UninstallerStub() {
  ++g_uninstallerRan;
  return 0;
}

TEST_F(StartupTest, TheUninstallArgumentRelaunchesAndTheCopyRunsTheUninstaller) {
  platform.system.modulePath = "C:\\G\\uninst\\installer.exe";
  platform.files.AddFolder("C:\\G");
  platform.files.AddFolder("C:\\G\\uninst");
  platform.files.AddFile("C:\\G\\uninst\\installer.exe", "MZ kept");
  ASSERT_TRUE(platform.Ends([&] { RunInstaller("/uninstall", &guard, OpenDialogStub, UninstallerStub); }));
  ASSERT_EQ(platform.system.started.size(), 1u);
  const FakeStartedProgram& p = platform.system.started[0];
  EXPECT_EQ(p.commandLine, "\"C:\\WINDOWS\\temp\\dexoinst-1.exe\" /uninstall C:\\G\\uninst\\installer.exe");
  EXPECT_EQ(p.currentFolder, "C:\\G\\uninst\\");

  g_uninstallerRan = 0;
  EXPECT_EQ(RunInstaller(ArgumentFromCommandLine(p.commandLine.c_str()), &guard, OpenDialogStub, UninstallerStub), 0);
  EXPECT_EQ(g_uninstallerRan, 1);
  EXPECT_EQ(g_dialogOpened, 0);
  EXPECT_STREQ(SourcePath, "C:\\G\\uninst\\installer.exe");
  EXPECT_EQ(platform.system.mutexes.count("dexoinstmutex"), 1u);

  // Without the uninstaller (the old behaviour) any argument is a SourcePath.
  InstanceGuard other;
  platform.system.mutexes.clear();
  EXPECT_EQ(RunInstaller("/uninstall", &other, OpenDialogStub), 0);
  EXPECT_EQ(g_dialogOpened, 1);
  EXPECT_STREQ(SourcePath, "/uninstall");
}

}  // namespace
