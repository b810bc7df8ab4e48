#include <gtest/gtest.h>

#include <string.h>

#include <functional>

#include <string>
#include <vector>

#include "fake_options_dialog.h"
#include "fake_shell_link.h"
#include "file_list.h"
#include "install_fixture.h"
#include "install_game.h"
#include "install_log.h"
#include "install_run.h"
#include "removal_without_log.h"
#include "install_record.h"
#include "install_settings.h"
#include "messages.h"
#include "report_fatal.h"
#include "resources.h"
#include "uninstall.h"

namespace {

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kPrograms[] = "C:\\Users\\u\\Start Menu\\Programs";
const char kGameMenu[] = "C:\\Users\\u\\Start Menu\\Programs\\星詠み工房\\浅葱の記憶";
const char kMakerMenu[] = "C:\\Users\\u\\Start Menu\\Programs\\星詠み工房";
const char kFolder[] = "C:\\Games\\AsagiNoKioku\\";
const char kExe[] = "C:\\Games\\AsagiNoKioku\\asagi.exe";
const char kRecordKey[] = "software\\Hoshiyomi\\AsagiNoKioku";
const char kUninstaller[] = "C:\\Games\\AsagiNoKioku\\uninst\\";
// The fields of the Start-menu lines.
const std::string kMenuFields = std::string(kPrograms) + "|星詠み工房|浅葱の記憶";
const char kEntryKey[] = "software\\microsoft\\windows\\currentversion\\uninstall\\hoshiyomi_asaginokioku";
// The record's four values, then the installed-programs entry's nine.
const std::vector<std::string> kWrittenInOrder = {
    "instdrv", "exepath", "instopt", "gamedir", "DisplayName", "UninstallString", "DisplayIcon", "Publisher",
    "InstallLocation", "InstallDate", "EstimatedSize", "NoModify", "NoRepair"};

// Builds the expected text of a box from the program's own format, which must take exactly one
// string.
std::string Fmt(const char* format, const std::string& text) {
  char out[2048];
  snprintf(out, sizeof out, format, text.c_str());
  return out;
}

// The registry, noting the order of the values written and what the log held
// at the first of them.
struct RecordingStore : FakeStore {
  const FakeFileSystem* files = nullptr;
  std::vector<std::string> written;
  std::string logAtFirstWrite = "<not written>";
  int SetValue(StoreKey key, const char* name, unsigned type, const void* data, unsigned size) override {
    // The run's marks, written before anything is made, and the folders Start
    // made, for an uninstall without the log, are no part of the record.
    if (strcmp(name, "instrun") == 0 || strcmp(name, "instmade") == 0 || strcmp(name, "madedir") == 0)
      return FakeStore::SetValue(key, name, type, data, size);
    if (written.empty()) logAtFirstWrite = files->FileBytes(InstallLogPath);
    written.push_back(name);
    return FakeStore::SetValue(key, name, type, data, size);
  }
};

// The maker's name has no byte 0x5C: the fake file system takes any such
// byte for a separator when it looks for a parent folder.
//
// A disc in D:\setup with one option, installed into C:\Games by a user who
// answers every question with Yes.
struct InstallGameTest : InstallFixture {
  ScriptedOptionsDialog dialog;
  FakeShellLinks links;
  RecordingStore store;

  void SetUp() override {
    InstallFixture::SetUp();
    store.files = &platform.files;
    UseStore(&store);
    snprintf(InstallSettings.caption, kSettingSize, "浅葱の記憶");
    snprintf(InstallSettings.maker, kSettingSize, "星詠み工房");
    snprintf(InstallSettings.title, kSettingSize, "AsagiNoKioku");
    snprintf(InstallSettings.bland, kSettingSize, "Hoshiyomi");
    snprintf(RecordKeyPath, kPathSize, "%s", kRecordKey);
    snprintf(SourcePath, sizeof SourcePath, "D:\\setup\\installer.exe");
    memset(ShortcutTable, 0, sizeof ShortcutTable);
    for (const char* f : {"D:\\setup", "D:\\setup\\game", "D:\\setup\\manual", "C:\\Games", "C:\\Users",
                          "C:\\Users\\u", "C:\\Users\\u\\Start Menu", kPrograms})
      platform.files.AddFolder(f);
    platform.files.AddFile("D:\\setup\\game\\scenario.txt", "scenario");
    platform.files.AddFile("D:\\setup\\manual\\readme.txt", "readme");
    // This program and the control file it read, for the uninstaller beside the game.
    platform.system.modulePath = "C:\\WINDOWS\\temp\\installer.exe";
    for (const char* f : {"C:\\WINDOWS", "C:\\WINDOWS\\temp"}) platform.files.AddFolder(f);
    platform.files.AddFile("C:\\WINDOWS\\temp\\installer.exe", "MZ installer");
    platform.files.AddFile("install.txt", "caption \"浅葱の記憶\"");
    SetShortcuts("");
    WriteRecordValue(kPrograms, kShellFolders, "Programs");
    store.written.clear();
    dialog.script = [](FakeOptionsDialogView& view) {
      view.items[IDC_DESTINATION] = "C:\\Games\\";
      StartInstallation(view);
    };
  }
  // filelist0.txt with these shortcut statements, in the current folder and in SourceFolder.
  void SetShortcuts(const std::string& statements) {
    std::string text = "\"標準インストール\", 1, \"asagi.exe\"\r\n\"game\" -> \"\"\r\n\"manual\" -> \"manual\"\r\n" +
                       statements;
    platform.files.AddFile("filelist0.txt", text);
    platform.files.AddFile("D:\\setup\\filelist0.txt", text);
  }
  std::string Record(const char* name) {
    char value[kPathSize];
    return ReadRecordValue(value, kRecordKey, name, kPathSize) ? value : "<none>";
  }
  // The log from the caption line on.
  Lines Completion() {
    Lines all = LogLines();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == ">浅葱の記憶") return Lines(all.begin() + i, all.end());
    return {"<no caption line>"};
  }
};

TEST_F(InstallGameTest, AnInstallationLogsItsWorkInOrderAndWritesTheRecordLast) {
  SetShortcuts("shortcut \"マニュアル\", \"manual\\readme.txt\"\r\n");
  int result = 0;
  ASSERT_FALSE(platform.Ends([&] { result = InstallGame(); })) << platform.LastMessage();
  EXPECT_EQ(result, 1);

  Lines log = {
      "{",                           // the run begins
      "^C:\\Games\\AsagiNoKioku\\",  // made by Start
      "C:\\Games\\AsagiNoKioku\\scenario.txt",
      ":C:\\Games\\AsagiNoKioku\\manual\\",
      "C:\\Games\\AsagiNoKioku\\manual\\readme.txt",
      std::string(":") + kUninstaller,
      std::string("!") + kUninstaller + "installer.exe.new",  // copied under a temporary name, then renamed
      std::string("!") + kUninstaller + "installer.exe",
      std::string("!") + kUninstaller + "install.txt.new",
      std::string("!") + kUninstaller + "install.txt",
      ">浅葱の記憶",
      "?software\\Hoshiyomi\\AsagiNoKioku",
      ";" + kMenuFields,
      "*" + kMenuFields + "|AsagiNoKioku.lnk",
      "*" + kMenuFields + "|マニュアル.lnk",
      "}",  // the run completed
  };
  EXPECT_EQ(LogLines(), log);
  EXPECT_TRUE(platform.files.HasFolder(kGameMenu));

  ASSERT_EQ(links.made.size(), 2u);
  EXPECT_EQ(links.made[0].path, std::string(kGameMenu) + "\\AsagiNoKioku.lnk");
  EXPECT_EQ(links.made[0].target, kExe);
  // The target as handed to the link: the installation folder's backslash and one more.
  EXPECT_EQ(links.made[1].target, "C:\\Games\\AsagiNoKioku\\\\manual\\readme.txt");
  for (const auto& m : links.made) EXPECT_EQ(m.workingFolder, kFolder);

  EXPECT_EQ(store.written, kWrittenInOrder);
  std::string whole = platform.files.FileBytes(InstallLogPath);
  EXPECT_EQ(store.logAtFirstWrite + "}\r\n", whole) << "the record comes after the log, before its completion line";
  EXPECT_EQ(Record("instdrv"), "D:\\");
  EXPECT_EQ(Record("exepath"), kExe);
  EXPECT_EQ(Record("instopt"), "0");
  EXPECT_EQ(Record("gamedir"), kFolder);
  EXPECT_TRUE(platform.ui.shown.size() == 1u && platform.ui.shown[0].title == kTitleCreateFolderConfirm);

  // The uninstaller beside the game, and the entry that starts it.
  EXPECT_EQ(platform.files.FileBytes(std::string(kUninstaller) + "installer.exe"), "MZ installer");
  EXPECT_EQ(platform.files.FileBytes(std::string(kUninstaller) + "install.txt"), "");
  auto& entry = store.keys[kEntryKey].values;
  EXPECT_EQ(entry["uninstallstring"].bytes,
            std::string("\"") + kUninstaller + "installer.exe\" /uninstall" + std::string(1, '\0'));
  EXPECT_EQ(entry["displayicon"].bytes, std::string(kExe) + ",0" + std::string(1, '\0'));
  EXPECT_EQ(entry["installlocation"].bytes, std::string(kFolder) + std::string(1, '\0'));
  EXPECT_EQ(entry["displayname"].bytes, std::string("浅葱の記憶") + std::string(1, '\0'));
  EXPECT_EQ(entry["publisher"].bytes, std::string("星詠み工房") + std::string(1, '\0'));
  EXPECT_EQ(entry["installdate"].bytes, std::string("20270102") + std::string(1, '\0'));
  // scenario.txt, readme.txt and the uninstaller: 8 + 6 + 12 bytes, one KiB begun.
  EXPECT_EQ(entry["estimatedsize"].bytes, std::string("\x01\0\0\0", 4));
}

TEST_F(InstallGameTest, AnUninstallerThatCannotBeCopiedIsToldAndLeavesNoEntry) {
  platform.files.Remove("C:\\WINDOWS\\temp\\installer.exe");
  EXPECT_EQ(InstallGame(), 1);
  ASSERT_EQ(platform.ui.shown.size(), 2u);
  EXPECT_EQ(platform.ui.shown[1].text, Fmt(kMsgUninstallerCannotCopy, std::string(kUninstaller) + "installer.exe"));
  EXPECT_EQ(Record("gamedir"), kFolder);
  EXPECT_FALSE(store.HasKey(kEntryKey));
  EXPECT_EQ(Completion().size(), 5u);
}

TEST_F(InstallGameTest, OneShortcutForTheGameAndOneForEachNamedEntry) {
  std::string menu = kGameMenu;
  const struct {
    const char* what;
    std::string statements;
    int linkResult;
    bool makerMenuExists;
    Lines names;    // the shortcut files, after the main one
    Lines targets;  // after the installation folder and its second backslash
  } cases[] = {
      {"no shortcut statements", "", 1, false, {}, {}},
      {"five statements make six shortcuts",
       "shortcut \"a\", \"a.txt\" shortcut \"b\", \"b.txt\" shortcut \"c\", \"sub\\c.txt\" "
       "shortcut \"d\", \"d.txt\" shortcut \"e\", \"\"",
       1, false, {"a", "b", "c", "d", "e"}, {"a.txt", "b.txt", "sub\\c.txt", "d.txt", ""}},
      {"an empty name is passed over, even with a target",
       "shortcut \"a\", \"a.txt\" shortcut \"\", \"b.txt\" shortcut \"c\", \"c.txt\"", 1, false, {"a", "c"},
       {"a.txt", "c.txt"}},
      {"the maker's folder is there already", "", 1, true, {}, {}},
      {"links that cannot be made are logged all the same, and told", "shortcut \"a\", \"a.txt\"", 0, false, {"a"},
       {"a.txt"}},
  };
  for (const auto& c : cases) {
    platform.files = FakeFileSystem();
    window.shown.clear();
    links.made.clear();
    links.result = c.linkResult;
    SetUp();
    platform.ui.shown.clear();
    SetShortcuts(c.statements);
    if (c.makerMenuExists) platform.files.AddFolder(kMakerMenu);
    EXPECT_EQ(InstallGame(), 1) << c.what;

    Lines completion = {">浅葱の記憶", "?software\\Hoshiyomi\\AsagiNoKioku", ";" + kMenuFields,
                        "*" + kMenuFields + "|AsagiNoKioku.lnk"};
    std::vector<MadeShortcut> made = {{menu + "\\AsagiNoKioku.lnk", kExe, kFolder}};
    for (size_t i = 0; i < c.names.size(); ++i) {
      completion.push_back("*" + kMenuFields + "|" + c.names[i] + ".lnk");
      made.push_back({menu + "\\" + c.names[i] + ".lnk", std::string(kFolder) + "\\" + c.targets[i], kFolder});
    }
    completion.push_back("}");
    EXPECT_EQ(Completion(), completion) << c.what;
    ASSERT_EQ(links.made.size(), made.size()) << c.what;
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(links.made[i].path, made[i].path) << c.what;
      EXPECT_EQ(links.made[i].target, made[i].target) << c.what;
      EXPECT_EQ(links.made[i].workingFolder, made[i].workingFolder) << c.what;
    }
    Lines boxes, told;
    for (const auto& b : platform.ui.shown)
      if (b.title == kTitleInstallError) boxes.push_back(b.text);
    if (!c.linkResult)
      for (const MadeShortcut& m : made) told.push_back(Fmt(kMsgShortcutCannotCreate, m.path));
    EXPECT_EQ(boxes, told) << c.what;
    EXPECT_EQ(Record("gamedir"), kFolder) << c.what;
  }
}

TEST_F(InstallGameTest, ShortcutsOfAnEarlierInstallationInTheSameRunAreNotMadeAgain) {
  // What an earlier installation of an option with shortcuts left in the table.
  snprintf(ShortcutTable[0].name, kPathSize, "マニュアル");
  snprintf(ShortcutTable[0].target, kPathSize, "manual\\readme.txt");
  snprintf(ShortcutTable[4].name, kPathSize, "e");
  EXPECT_EQ(InstallGame(), 1);
  ASSERT_EQ(links.made.size(), 1u);
  EXPECT_EQ(links.made[0].path, std::string(kGameMenu) + "\\AsagiNoKioku.lnk");
  Lines completion = Completion();
  ASSERT_GE(completion.size(), 2u);
  EXPECT_EQ(completion[completion.size() - 2], "*" + kMenuFields + "|AsagiNoKioku.lnk");
}

TEST_F(InstallGameTest, WithoutAProgramsFolderTheInstallationHasNoStartMenuEntries) {
  ASSERT_EQ(DeleteRecordValue(kShellFolders, "Programs"), 1);
  SetShortcuts("shortcut \"a\", \"a.txt\"");
  EXPECT_EQ(InstallGame(), 1);
  EXPECT_EQ(Completion(), (Lines{">浅葱の記憶", "?software\\Hoshiyomi\\AsagiNoKioku", "}"}));
  EXPECT_TRUE(links.made.empty());
  EXPECT_FALSE(platform.files.HasFolder(kMakerMenu));
  EXPECT_EQ(store.written, kWrittenInOrder);
  EXPECT_EQ(Record("exepath"), kExe);
}

TEST_F(InstallGameTest, ClosingTheDialogWritesNothing) {
  const struct {
    const char* what;
    // Without a script the dialog closes with no action of the user.
    std::function<void(FakeOptionsDialogView&)> script;
  } cases[] = {
      {"closed at once", nullptr},
      {"closed after declining the folder",
       [](FakeOptionsDialogView& view) {
         view.items[IDC_DESTINATION] = "C:\\Games\\";
         StartInstallation(view);
       }},
  };
  for (const auto& c : cases) {
    // Set afresh for each case, since the first one asks nothing and leaves the answer unused.
    platform.ui.answers = {kIdNo};
    dialog.script = c.script;
    // Full copies of both collections, so a changed byte in a file shows up as well as a new name.
    auto files = platform.files.files;
    auto folders = platform.files.folders;
    EXPECT_EQ(InstallGame(), 0) << c.what;
    EXPECT_EQ(platform.files.files, files) << c.what;
    EXPECT_EQ(platform.files.folders, folders) << c.what;
    EXPECT_TRUE(links.made.empty()) << c.what;
    EXPECT_TRUE(store.written.empty()) << c.what;
    EXPECT_FALSE(store.HasKey(kRecordKey)) << c.what;
  }
}

TEST_F(InstallGameTest, PathsTooLongForTheStartMenuAreLeftOutAndTheUserTold) {
  // The game's menu folder is the Programs folder and 22 bytes more; its
  // folder line adds a colon, and must stay within 259 bytes.
  std::string fits = "C:\\" + std::string(233, 'p');  // menu folder of 258 bytes
  std::string over = "C:\\" + std::string(234, 'p');
  std::string shortMenu = std::string(kGameMenu);
  std::string longName(260 - shortMenu.size() - 5, 'n');  // with "\" and ".lnk", 260 bytes
  std::string longTarget(259 - strlen(kFolder), 't');      // with the second backslash, 260
  const struct {
    const char* what;
    std::string programs;
    std::string statements;
    Lines lines;  // after the record line
    Lines boxes;
    size_t links;
  } cases[] = {
      {"a menu folder over 258 bytes", over, "shortcut \"a\", \"a.txt\"", {},
       {Fmt(kMsgStartMenuFolderTooLong, over + "\\星詠み工房\\浅葱の記憶")}, 0},
      {"a menu folder of 258 bytes, its shortcut too long", fits, "",
       {";" + fits + "|星詠み工房|浅葱の記憶"},
       {Fmt(kMsgShortcutTooLong, fits + "\\星詠み工房\\浅葱の記憶\\AsagiNoKioku.lnk")}, 0},
      {"an extra shortcut's name too long", kPrograms,
       "shortcut \"" + longName + "\", \"a.txt\" shortcut \"b\", \"b.txt\"",
       {";" + kMenuFields, "*" + kMenuFields + "|AsagiNoKioku.lnk", "*" + kMenuFields + "|b.lnk"},
       {Fmt(kMsgShortcutTooLong, shortMenu + "\\" + longName + ".lnk")}, 2},
      {"an extra shortcut's target too long", kPrograms, "shortcut \"a\", \"" + longTarget + "\"",
       {";" + kMenuFields, "*" + kMenuFields + "|AsagiNoKioku.lnk"},
       {Fmt(kMsgShortcutTooLong, std::string(kFolder) + "\\" + longTarget)}, 1},
      {"a menu folder that cannot be made (a file stands in its way)", "C:\\NotAFolder", "shortcut \"a\", \"a.txt\"",
       {";C:\\NotAFolder|星詠み工房|浅葱の記憶"},
       {Fmt(kMsgStartMenuFolderCannotCreate, "C:\\NotAFolder\\星詠み工房\\浅葱の記憶")}, 0},
  };
  for (const auto& c : cases) {
    platform.files = FakeFileSystem();
    window.shown.clear();
    links.made.clear();
    SetUp();
    platform.files.AddFile("C:\\NotAFolder", "");
    ASSERT_EQ(WriteRecordValue(c.programs.c_str(), kShellFolders, "Programs"), 1);
    SetShortcuts(c.statements);
    platform.ui.shown.clear();
    EXPECT_EQ(InstallGame(), 1) << c.what;
    Lines completion = {">浅葱の記憶", "?software\\Hoshiyomi\\AsagiNoKioku"};
    completion.insert(completion.end(), c.lines.begin(), c.lines.end());
    completion.push_back("}");
    EXPECT_EQ(Completion(), completion) << c.what;
    Lines boxes;
    for (const auto& b : platform.ui.shown)
      if (b.title == kTitleInstallError) boxes.push_back(b.text);
    EXPECT_EQ(boxes, c.boxes) << c.what;
    EXPECT_EQ(links.made.size(), c.links) << c.what;
    for (const auto& m : links.made) EXPECT_LT(m.path.size(), 260u) << c.what;
    EXPECT_EQ(Record("gamedir"), kFolder) << c.what;
  }
}

}  // namespace

namespace {

TEST_F(InstallGameTest, ARecordThatCannotBeWrittenIsToldAndTheInstallationStands) {
  store.failSetValue = true;
  EXPECT_EQ(InstallGame(), 1);
  EXPECT_EQ(store.written, kWrittenInOrder);
  ASSERT_EQ(platform.ui.shown.size(), 3u);
  EXPECT_EQ(platform.ui.shown[1].text, "インストール情報をレジストリに書き込めません。");
  EXPECT_EQ(platform.ui.shown[1].title, kTitleInstallError);
  EXPECT_EQ(platform.ui.shown[2].text, "プログラムの一覧に登録できません。アンインストールはディスクから行ってください。");
  EXPECT_EQ(platform.ui.shown[2].title, kTitleInstallError);
  EXPECT_EQ(Completion().size(), 5u);
}

// The title picture is on the first disc only; the option ends on the second.
TEST_F(InstallGameTest, TheUninstallerTakesTheFirstDiscsPictureThoughTheListEndsOnAnother) {
  platform.files.AddFile("installer.bmp", "BM title");
  platform.files.AddFolder("D:\\game");
  platform.files.AddFile("D:\\game\\ending.txt", "ending");
  SetShortcuts("change \"ディスク２\", \"disc2\\id.txt\" \"game\" -> \"\"\r\n");
  platform.ui.answers = {kIdYes, kIdOk};
  platform.ui.onShow = [&](const ShownMessage& m) {
    if (m.title != kTitleChangeDisc) return;
    platform.files.Remove("installer.bmp");
    platform.files.AddFile("D:\\disc2\\id.txt", "");
  };
  ASSERT_EQ(InstallGame(), 1) << platform.LastMessage();
  EXPECT_TRUE(platform.files.HasFile("C:\\Games\\AsagiNoKioku\\ending.txt"));
  EXPECT_EQ(platform.files.FileBytes(std::string(kUninstaller) + "installer.bmp"), "BM title");
  // Copied before the file list, logged after the folders Start made.
  EXPECT_EQ(LogLines()[4], "!" + std::string(kUninstaller) + "installer.bmp");
}

TEST_F(InstallGameTest, AnUninstallRemovesTheInstallationAndWhatAnEarlierOneLeft) {
  // An earlier installation into the same folder, broken off after a file
  // its list no longer names: its log is all that knows of that file.
  platform.files.AddFolder(kFolder);
  platform.files.AddFolder("C:\\Games\\AsagiNoKioku\\old");
  platform.files.AddFile("C:\\Games\\AsagiNoKioku\\old\\voice.dat", "partial");
  platform.files.AddFile("C:\\Games\\AsagiNoKioku\\instlog.txt",
                         ":C:\\Games\\AsagiNoKioku\\old\\\r\nC:\\Games\\AsagiNoKioku\\old\\voice.dat\r\nC:\\Games\\Asa");
  dialog.script = [](FakeOptionsDialogView& view) {
    view.items[IDC_DESTINATION] = "C:\\Games\\";
    StartInstallation(view);
  };
  SetShortcuts("shortcut \"マニュアル\", \"manual\\readme.txt\"\r\n");
  ASSERT_EQ(InstallGame(), 1);
  EXPECT_EQ(LogLines()[0], ":C:\\Games\\AsagiNoKioku\\old\\");
  EXPECT_EQ(LogLines()[2], "{");  // the half line is gone
  EXPECT_EQ(LogLines()[3], "C:\\Games\\AsagiNoKioku\\scenario.txt");

  snprintf(BrandKeyPath, kPathSize, "software\\Hoshiyomi");
  EXPECT_EQ(UninstallGame(), 1);
  for (const char* gone : {kFolder, kGameMenu, kMakerMenu}) EXPECT_FALSE(PathExists(gone)) << gone;
  EXPECT_TRUE(PathExists("C:\\Games"));
  EXPECT_TRUE(PathExists(kPrograms));
  EXPECT_EQ(Record("gamedir"), "<none>");
}

// After a failed uninstall the uninstaller beside the game is made again
// and logged, but never onto a log cut in the middle of a line.
TEST_F(InstallGameTest, TheUninstallerIsMadeAgainOnlyWhereTheLogTakesALine) {
  const std::string log = std::string(kFolder) + "instlog.txt";
  const std::string program = std::string(kUninstaller) + "installer.exe";
  dialog.script = [](FakeOptionsDialogView& view) {
    view.items[IDC_DESTINATION] = "C:\\Games\\";
    StartInstallation(view);
  };
  ASSERT_EQ(InstallGame(), 1);
  const std::string installed = platform.files.FileBytes(log);
  const struct {
    const char* name;
    const char* tail;  // what ends the log
    bool remade;
  } cases[] = {
      {"a whole log", "", true},
      {"a log cut in the middle of a line", "C:\\Games\\Asa", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform.files.AddFile(log, installed + c.tail);
    platform.files.Remove(program);
    KeepUninstaller();
    EXPECT_EQ(platform.files.HasFile(program), c.remade);
    if (c.remade)
      EXPECT_NE(platform.files.FileBytes(log).find("!" + program + "\r\n"), std::string::npos);
    else
      EXPECT_EQ(platform.files.FileBytes(log), installed + c.tail);
  }
}

// The uninstaller made again takes the installation's own picture, held
// before the uninstall deleted it, never what lies in the current folder
// (the temp folder, when the list's uninstaller runs).
TEST_F(InstallGameTest, TheUninstallerMadeAgainTakesTheInstallationsOwnPicture) {
  const std::string picture = std::string(kUninstaller) + "installer.bmp";
  const std::string program = std::string(kUninstaller) + "installer.exe";
  platform.files.AddFile("installer.bmp", "BM the disc's");
  dialog.script = [](FakeOptionsDialogView& view) {
    view.items[IDC_DESTINATION] = "C:\\Games\\";
    StartInstallation(view);
  };
  ASSERT_EQ(InstallGame(), 1);
  ASSERT_EQ(platform.files.FileBytes(picture), "BM the disc's");
  const struct {
    const char* name;
    bool pictureInstalled;
  } cases[] = {{"with its picture", true}, {"without one", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.pictureInstalled) platform.files.Remove(picture);
    platform.files.AddFile("installer.bmp", "BM some other program's");  // the current folder
    HoldUninstallerPicture();
    platform.files.Remove(program);
    platform.files.Remove(picture);
    KeepUninstaller();
    ASSERT_TRUE(platform.files.HasFile(program));
    if (c.pictureInstalled) {
      EXPECT_EQ(platform.files.FileBytes(picture), "BM the disc's");
    } else {
      EXPECT_FALSE(platform.files.HasFile(picture));
    }
  }
}

// A broken-off installation: what the run made goes before the program
// ends; what an earlier installation in the folder made stays as it was.
// Shortcuts that are files, as the shell's are; onCreate runs after each.
struct FileShortcuts : FakeShellLinks {
  FakeFileSystem* files = nullptr;
  std::function<void()> onCreate;
  int CreateShortcut(const char* path, const char* target, const char* workingFolder) override {
    files->AddFile(path, "link");
    if (onCreate) onCreate();
    return FakeShellLinks::CreateShortcut(path, target, workingFolder);
  }
};

struct RollbackTest : InstallGameTest {
  FileShortcuts shortcuts;  // made after the fixture's links: the ones in use
  void SetUp() override {
    InstallGameTest::SetUp();
    shortcuts.files = &platform.files;
  }
  // A user who agrees to the folder, then sees this happen during the
  // copy's windows (numbered from 0), then answers the disc prompt with
  // Cancel and confirms.
  std::function<void(int window)> during;
  std::string Ended() {
    window.duringCopy = [&] {
      if (during) during((int)window.shown.size() - 1);
    };
    if (!platform.Ends([&] { InstallGame(); })) return "<installed>";
    return platform.LastMessage();
  }
  bool HasRunLeftovers() const {
    for (const auto& f : platform.files.files)
      if (f.first.find("asagi") != std::string::npos || f.first.find("start menu\\programs\\") != std::string::npos)
        return true;
    for (const auto& f : platform.files.folders)
      if (f.find("asagi") != std::string::npos || f.find("programs\\") != std::string::npos) return true;
    return false;
  }
};

TEST_F(RollbackTest, ABrokenOffFirstInstallationLeavesNothingOfItself) {
  const std::string disc2 = "\"ディスク２\", \"disc2\\id.txt\"";
  const struct {
    const char* what;
    std::string statements;  // after the two copies
    std::function<void(RollbackTest&, int window)> during;
    std::string message;
  } cases[] = {
      {"a cancel at the disc prompt", "change " + disc2 + " \"game\" -> \"\"", nullptr, kMsgCopyFailed},
      {"a bad statement after the copies", "shortcat \"x\", \"y\"", nullptr, kMsgFileListError},
      {"a missing source folder", "\"nowhere\" -> \"x\"", nullptr,
       Fmt(kMsgSourceInaccessible, "D:\\setup\\nowhere\\")},
      {"a full disk in the first copy", "",
       [](RollbackTest& t, int w) {
         if (w == 0) t.platform.files.diskSpace = 3;
       },
       kMsgDiskFull},
      {"a read error in the second copy", "",
       [](RollbackTest& t, int w) {
         if (w == 1) t.platform.files.readErrorAt["d:\\setup\\manual\\readme.txt"] = 2;
       },
       Fmt(kMsgCannotReadFile, "D:\\setup\\manual\\readme.txt")},
      {"a log line that cannot be written (a full disk)", "",
       [](RollbackTest& t, int w) {
         if (w == 0) t.platform.files.diskSpace = 8;  // the first file's bytes exactly
       },
       kMsgDiskFull},
      {"a log line of the completion that cannot be written", "shortcut \"マニュアル\", \"manual\\readme.txt\"",
       [](RollbackTest& t, int w) {
         if (w == 1) t.shortcuts.onCreate = [&t] { t.platform.files.diskSpace = 0; };
       },
       kMsgDiskFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreeFolderNameTable();  // the names of the folder the last case ended in
    platform.files = FakeFileSystem();
    platform.ui.shown.clear();
    shortcuts.onCreate = nullptr;
    window.shown.clear();
    SetUp();
    platform.files.Remove("C:\\game\\instlog.txt");  // the copy tests' log
    platform.files.Remove("C:\\game");
    // Start makes C:\New\Games\AsagiNoKioku\ and its two parents.
    dialog.script = [](FakeOptionsDialogView& view) {
      view.items[IDC_DESTINATION] = "C:\\New\\Games\\";
      StartInstallation(view);
    };
    SetShortcuts(c.statements);
    platform.ui.answers = {kIdYes, kIdCancel, kIdYes};
    during = [&](int w) {
      if (c.during) c.during(*this, w);
    };
    auto filesBefore = platform.files.files;
    auto foldersBefore = platform.files.folders;

    EXPECT_EQ(Ended(), c.message);
    EXPECT_EQ(platform.files.files, filesBefore);
    EXPECT_EQ(platform.files.folders, foldersBefore);
    EXPECT_FALSE(HasRunLeftovers());
    EXPECT_EQ(store.written, Lines{}) << "no record";
    EXPECT_EQ(platform.ui.shown.back().title, kTitleError) << "the box comes last, after the rollback";
  }
}

TEST_F(RollbackTest, AnEarlierInstallationInTheFolderStaysAsItWas) {
  // An earlier installation whose record is gone: its log names two files,
  // one of which this run writes over.
  const std::string earlierLog =
      "C:\\Games\\AsagiNoKioku\\scenario.txt\r\nC:\\Games\\AsagiNoKioku\\save.dat\r\n";
  const struct {
    const char* what;
    std::string statements;
    int diskFullInWindow;
  } cases[] = {
      {"a cancel at the disc prompt", "change \"ディスク２\", \"disc2\\id.txt\" \"game\" -> \"\"", -1},
      {"a full disk in the second copy", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreeFolderNameTable();
    platform.files = FakeFileSystem();
    platform.ui.shown.clear();
    window.shown.clear();
    SetUp();
    platform.files.AddFolder(kFolder);
    platform.files.AddFile("C:\\Games\\AsagiNoKioku\\scenario.txt", "earlier");
    platform.files.AddFile("C:\\Games\\AsagiNoKioku\\save.dat", "save");
    platform.files.AddFile("C:\\Games\\AsagiNoKioku\\instlog.txt", earlierLog);
    SetShortcuts(c.statements);
    platform.ui.answers = {kIdYes, kIdCancel, kIdYes};
    // The half-written file the rollback deletes makes room for the log's
    // rewrite, as on a real disk.
    platform.files.AddFile("D:\\setup\\manual\\readme.txt", std::string(5000, 'r'));
    platform.files.deleteFreesSpace = true;
    during = [&](int w) {
      if (w == c.diskFullInWindow) platform.files.diskSpace = 4000;
    };
    auto before = platform.files.files;

    EXPECT_NE(Ended(), "<installed>");
    EXPECT_EQ(platform.files.FileBytes(InstallLogPath), earlierLog) << "the log as it was";
    // The file the run wrote over stays, named by the earlier log.
    EXPECT_EQ(platform.files.FileBytes("C:\\Games\\AsagiNoKioku\\scenario.txt"), "scenario");
    EXPECT_TRUE(platform.files.HasFile("C:\\Games\\AsagiNoKioku\\save.dat"));
    EXPECT_FALSE(platform.files.HasFolder("C:\\Games\\AsagiNoKioku\\manual"));
    EXPECT_TRUE(platform.files.HasFolder(kFolder));
    EXPECT_EQ(platform.files.files.size(), before.size());

    // And it still uninstalls, once a record names it.
    WriteRecordValue(kFolder, kRecordKey, "gamedir");
    snprintf(BrandKeyPath, kPathSize, "software\\Hoshiyomi");
    EXPECT_EQ(UninstallGame(), 1);
    EXPECT_FALSE(PathExists(kFolder));
  }
}

// A folder of the destination that is a link: what the run wrote below it
// lies elsewhere, and the rollback leaves it.
TEST_F(RollbackTest, NothingBelowALinkIsDeleted) {
  platform.files.AddFolder(kFolder);
  platform.files.AddFolder("C:\\Games\\AsagiNoKioku\\manual");
  platform.files.links.insert(FakeFileSystem::Key("C:\\Games\\AsagiNoKioku\\manual"));
  SetShortcuts("change \"ディスク２\", \"disc2\\id.txt\" \"game\" -> \"\"");
  platform.ui.answers = {kIdYes, kIdCancel, kIdYes};
  EXPECT_EQ(Ended(), kMsgCopyFailed);
  EXPECT_TRUE(platform.files.HasFile("C:\\Games\\AsagiNoKioku\\manual\\readme.txt"));
  EXPECT_FALSE(platform.files.HasFile("C:\\Games\\AsagiNoKioku\\scenario.txt"));
  EXPECT_FALSE(platform.files.HasFile(InstallLogPath));
  EXPECT_TRUE(platform.files.HasFolder(kFolder)) << "it was there before";
}

}  // namespace

namespace {

// The player's own file where the game's goes, in a folder of theirs that
// no log names.
struct PlayersFileTest : RollbackTest {
  const std::string players = "C:\\Games\\AsagiNoKioku\\scenario.txt";
  void SetUp() override {
    RollbackTest::SetUp();
    platform.files.AddFolder(kFolder);
    platform.files.AddFile(players, std::string("player's \0own", 13));
  }
  bool KeptCopyStands() const {
    for (const auto& f : platform.files.files)
      if (f.first.find("~dxk") != std::string::npos) return true;
    return false;
  }
};

TEST_F(PlayersFileTest, ARollbackPutsThePlayersFileBackByteForByte) {
  SetShortcuts("change \"ディスク２\", \"disc2\\id.txt\" \"game\" -> \"\"");
  platform.ui.answers = {kIdYes, kIdCancel, kIdYes};
  EXPECT_EQ(Ended(), kMsgCopyFailed);
  EXPECT_EQ(platform.files.FileBytes(players), std::string("player's \0own", 13));
  EXPECT_FALSE(KeptCopyStands());
  EXPECT_FALSE(platform.files.HasFile(InstallLogPath));
  char mark[kPathSize];
  EXPECT_FALSE(ReadRecordValue(mark, kRecordKey, "instrun", kPathSize));
}

TEST_F(PlayersFileTest, OnCompletionTheGamesFileStaysAndTheKeptCopyGoes) {
  ASSERT_EQ(InstallGame(), 1) << platform.LastMessage();
  EXPECT_EQ(platform.files.FileBytes(players), "scenario");
  EXPECT_FALSE(KeptCopyStands());
  EXPECT_EQ(LogLines()[1], "&" + players + "|~DXK0000.TMP");
  char mark[kPathSize];
  EXPECT_FALSE(ReadRecordValue(mark, kRecordKey, "instrun", kPathSize));
  snprintf(BrandKeyPath, kPathSize, "software\\Hoshiyomi");
  EXPECT_EQ(UninstallGame(), 1);
  EXPECT_FALSE(PathExists(players.c_str()));
}

// The process killed at every change of the disk in turn: the next start
// finds the run's mark, and taking the run back (itself killed at every
// change in turn, then started again) leaves the disk as before the run.
TEST_F(PlayersFileTest, ARunKilledAnywhereIsTakenBackAtTheNextStartEvenIfThatIsKilledToo) {
  int completed = 0;
  for (int changes = 0; !completed; ++changes) {
    ASSERT_LT(changes, 80);
    for (int again = 0;; ++again) {
      SCOPED_TRACE("install killed after " + std::to_string(changes) + " changes, take-back after " +
                   std::to_string(again));
      FreeFolderNameTable();
      platform.files = FakeFileSystem();
      store.FakeStore::operator=(FakeStore());
      links.made.clear();
      window.shown.clear();
      platform.ui.shown.clear();
      SetUp();
      SetShortcuts("shortcut \"マニュアル\", \"manual\\readme.txt\"\r\n");
      const auto filesBefore = platform.files.files;
      const auto foldersBefore = platform.files.folders;
      platform.files.changesUntilKill = changes;
      bool killed = false;
      try {
        InstallGame();
      } catch (const FakeKill&) {
        killed = true;
      }
      // What the process held goes with it.
      SetFatalCleanup(0);
      FreeLogLineTable();
      platform.files.CloseAllStreams();
      platform.files.changesUntilKill = -1;
      char mark[kPathSize];
      bool takeBackKilled = false;
      if (killed && ReadRecordValue(mark, kRecordKey, "instrun", kPathSize)) {
        platform.ui.answers = {kIdYes};
        platform.files.changesUntilKill = again;
        try {
          TakeBackInterruptedRun(0);
        } catch (const FakeKill&) {
          takeBackKilled = true;
          FreeLogLineTable();
        }
        platform.files.changesUntilKill = -1;
        platform.ui.answers = {kIdYes};
        if (takeBackKilled) TakeBackInterruptedRun(0);
        EXPECT_FALSE(ReadRecordValue(mark, kRecordKey, "instrun", kPathSize));
      }
      if (ReadRecordValue(mark, kRecordKey, "gamedir", kPathSize)) {
        // Completed (killed, if at all, once its record was written): the
        // uninstall takes all of it away; the player's file is the game's
        // now, and comes back only where its kept copy still stood.
        snprintf(BrandKeyPath, kPathSize, "software\\Hoshiyomi");
        EXPECT_EQ(UninstallGame(), 1);
        auto expected = filesBefore;
        if (!platform.files.HasFile(players)) expected.erase(FakeFileSystem::Key(players));
        EXPECT_EQ(platform.files.files, expected);
        if (platform.files.HasFile(players)) {
          EXPECT_EQ(platform.files.FileBytes(players), std::string("player's \0own", 13));
        }
        completed = !killed;
        if (!takeBackKilled) break;
        continue;
      }
      EXPECT_EQ(platform.files.files, filesBefore);
      EXPECT_EQ(platform.files.folders, foldersBefore);
      if (!takeBackKilled) break;
      ASSERT_LT(again, 80);
    }
  }
}

}  // namespace

namespace {

// The game folder deleted by hand: only what the installation made outside
// it, and what the disc's statements name, goes.
TEST_F(RollbackTest, WithTheLogGoneTheStartMenuAndTheFoldersStartMadeGo) {
  dialog.script = [](FakeOptionsDialogView& view) {
    view.items[IDC_DESTINATION] = "C:\\New\\Games\\";
    StartInstallation(view);
  };
  SetShortcuts("shortcut \"マニュアル\", \"manual\\readme.txt\"\r\n");
  ASSERT_EQ(InstallGame(), 1) << platform.LastMessage();
  const std::string folder = "C:\\New\\Games\\AsagiNoKioku\\";
  ASSERT_TRUE(platform.files.HasFile(std::string(kGameMenu) + "\\マニュアル.lnk"));
  // What the player put beside the game's shortcuts stays, with its folder.
  platform.files.AddFile(std::string(kGameMenu) + "\\mine.lnk", "the player's");
  for (auto it = platform.files.files.begin(); it != platform.files.files.end();)
    it = it->first.rfind("c:\\new\\games\\asaginokioku", 0) == 0 ? platform.files.files.erase(it) : std::next(it);
  for (auto it = platform.files.folders.begin(); it != platform.files.folders.end();)
    it = it->rfind("c:\\new\\games\\asaginokioku", 0) == 0 ? platform.files.folders.erase(it) : std::next(it);

  EXPECT_EQ(RemoveWithoutLog(folder.c_str(), 1), 1);
  EXPECT_FALSE(platform.files.HasFile(std::string(kGameMenu) + "\\AsagiNoKioku.lnk"));
  EXPECT_FALSE(platform.files.HasFile(std::string(kGameMenu) + "\\マニュアル.lnk"));
  EXPECT_EQ(platform.files.FileBytes(std::string(kGameMenu) + "\\mine.lnk"), "the player's");
  EXPECT_FALSE(platform.files.HasFolder("C:\\New"));
  EXPECT_EQ(Record("gamedir"), "<none>");
  EXPECT_EQ(Record("madedir"), "<none>");

  // Once the player's shortcut is gone too, a second time takes the folders.
  platform.files.Remove(std::string(kGameMenu) + "\\mine.lnk");
  WriteRecordValue(folder.c_str(), kRecordKey, "gamedir");
  EXPECT_EQ(RemoveWithoutLog(folder.c_str(), 1), 1);
  EXPECT_FALSE(platform.files.HasFolder(kMakerMenu));
  EXPECT_TRUE(platform.files.HasFolder(kPrograms));
}

TEST_F(RollbackTest, ALogThatStandsOrADriveThatIsGoneIsNoCaseForRemovalWithoutTheLog) {
  ASSERT_EQ(InstallGame(), 1);
  EXPECT_EQ(RemoveWithoutLog(kFolder, 1), 0);
  EXPECT_TRUE(platform.files.HasFile(std::string(kGameMenu) + "\\AsagiNoKioku.lnk"));
  EXPECT_EQ(RemoveWithoutLog("Q:\\Games\\AsagiNoKioku\\", 1), 0);
  // Windows 98: a rewrite ended between its renames.
  ASSERT_TRUE(platform.files.RenameFile(InstallLogPath, "C:\\Games\\AsagiNoKioku\\instlog.old"));
  EXPECT_EQ(RemoveWithoutLog(kFolder, 1), 0);
  EXPECT_TRUE(platform.files.HasFile(std::string(kGameMenu) + "\\AsagiNoKioku.lnk"));
  EXPECT_EQ(Record("gamedir"), kFolder);
}

}  // namespace
