// The real installer under Wine, driven from outside: an installation broken
// off before its record is written takes away what it made, an earlier
// installation in its folder stays as it was and still uninstalls, a disc
// the installation cannot complete is refused before anything is made, and
// the file list's other spellings of a destination install and uninstall.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "uninstall_session.h"
#include "windows_driver.h"

using namespace driver;
using namespace session;

namespace {

const char kFolder[] = "C:\\Games\\AsagiNoKioku\\";
const char kLog[] = "C:\\Games\\AsagiNoKioku\\instlog.txt";
const char kInstallTxt[] = "title \"AsagiNoKioku\"\r\nbland \"Hoshiyomi\"\r\n";

struct BrokenOffUnderWine : UninstallSession {
  std::string programs = RegistryValue(kShellFolders, "Programs");
  std::string makerMenu = programs + "\\星詠みソフト";

  void CancelAtTheDiscPrompt() {
    Answer(L"ドライブ入替確認", L"ドライブDに「浅葱の記憶 ディスク2」を入れてＯＫを押してください。", IDCANCEL);
    Answer(L"インストール中断確認", L"インストールを中断しますか？", IDYES);
    Answer(L"エラー", L"ファイルのコピーが正常に行われませんでした。", IDOK);
    EXPECT_EQ(WaitForExit(copy), 0);
  }
  // Nothing of an installation anywhere: folder, Start menu, record.
  void ExpectNoInstallation() {
    EXPECT_FALSE(Exists("C:\\Games"));
    EXPECT_FALSE(Exists(makerMenu));
    EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");
  }
};

TEST_F(BrokenOffUnderWine, ACancelAtTheDiscPromptLeavesNothingOfANewInstallation) {
  OpenMainDialog();
  StartInstall(L"C:\\Games\\", kFullOption);
  Answer(L"インストールフォルダ作成確認", L"フォルダ\"C:\\Games\\AsagiNoKioku\\\"を作成します。よろしいですか？", IDYES);
  CancelAtTheDiscPrompt();
  ExpectNoInstallation();
  // The next start knows of no installation.
  OpenMainDialog();
  EXPECT_EQ(Buttons(), "100");
}

TEST_F(BrokenOffUnderWine, ACancelLeavesAnEarlierInstallationInTheFolderAsItWasAndUninstallable) {
  // An earlier installation whose record is gone (deleted by hand, or
  // another user's): the folder, its log and its shortcut stand.
  OpenMainDialog();
  Install(L"C:\\Games\\");
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kRecordKey), ERROR_SUCCESS);
  const std::string log = ReadFileBytes(kLog);
  const std::string shortcut = makerMenu + "\\浅葱の記憶\\AsagiNoKioku.lnk";
  ASSERT_TRUE(Exists(shortcut));
  CloseMainDialog();

  // The full option into the same folder: it writes the game's files over
  // the earlier ones, then is cancelled at the disc prompt.
  OpenMainDialog();
  ASSERT_EQ(Buttons(), "100");
  StartInstall(L"C:\\Games\\", kFullOption);
  Answer(L"インストールフォルダ確認", L"フォルダ\"C:\\Games\\AsagiNoKioku\\\"にインストールします。よろしいですか？", IDYES);
  CancelAtTheDiscPrompt();
  EXPECT_EQ(ReadFileBytes(kLog), log);
  for (const char* f : {"asagi.exe", "scenario.txt", "scene.txt", "voice.dat"})
    EXPECT_TRUE(Exists(std::string(kFolder) + f)) << f;
  EXPECT_TRUE(Exists(shortcut));
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");

  // Once a record names it again, it uninstalls to nothing.
  ASSERT_TRUE(WriteRecord(kRecordKey, kFolder, "C:\\Games\\AsagiNoKioku\\asagi.exe"));
  OpenMainDialog();
  UninstallDone();
  ExpectNoInstallation();
}

// Discs the installation cannot complete: refused before anything is made
// (the caption and maker), or ended at the statement before anything of it
// is copied (a disc file named as the log); either way nothing stays.
TEST_F(BrokenOffUnderWine, ARefusedDiscLeavesNothing) {
  const struct {
    const char* what;
    const char* caption;
    const char* maker;
    const char* planted;  // a disc file
    const wchar_t* message;
  } cases[] = {
      {"a caption with /", "A/B", "星詠みソフト", nullptr,
       L"install.txtのcaptionの値は、スタートメニューのフォルダ名に使えません（空、\\ / : * ? \" < > | "
       L"や制御文字を含む、\"..\"、CONなどの装置名、末尾が.か空白）。"},
      {"an empty maker", "浅葱の記憶", "", nullptr,
       L"install.txtのmakerの値は、スタートメニューのフォルダ名に使えません（空、\\ / : * ? \" < > | "
       L"や制御文字を含む、\"..\"、CONなどの装置名、末尾が.か空白）。"},
      {"a disc file instlog.txt", "浅葱の記憶", "星詠みソフト", "D:\\game\\instlog.txt",
       L"ファイル\"D:\\game\\instlog.txt\"はインストールログと同じ名前のため、インストール先にコピーできません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes("D:\\install.txt", std::string("caption \"") + c.caption + "\"\r\nmaker \"" + c.maker +
                                                      "\"\r\n" + kInstallTxt));
    if (c.planted) {
      ASSERT_TRUE(WriteFileBytes(c.planted, "planted"));
    }
    const std::wstring caption = Wide(c.caption);
    OpenMainDialog(caption);
    StartInstall(L"C:\\Games\\", kMinimalOption, caption);
    if (c.planted)
      Answer(L"インストールフォルダ作成確認", L"フォルダ\"C:\\Games\\AsagiNoKioku\\\"を作成します。よろしいですか？",
             IDYES);
    Answer(L"エラー", c.message, IDOK);
    EXPECT_EQ(WaitForExit(copy), 0);
    ExpectNoInstallation();
    if (c.planted) DeleteFileA(c.planted);
  }
}

TEST_F(BrokenOffUnderWine, DestinationsWithATrailingBackslashOrASlashInstallAndUninstall) {
  ASSERT_TRUE(WriteFileBytes("D:\\filelist1.txt",
                             "\"最小インストール\", 4, \"data\\asagi.exe\"\r\n\"game\" -> \"data\\\"\r\n"
                             "\"game\" -> \"data/more\"\r\n"));
  OpenMainDialog();
  Install(L"C:\\Games\\");
  for (const char* f : {"data\\asagi.exe", "data\\voice.dat", "data\\more\\asagi.exe"})
    EXPECT_TRUE(Exists(std::string(kFolder) + f)) << f;
  const std::vector<std::string> lines = FileLines(kLog);
  for (const std::string& logged : {std::string(":") + kFolder + "data\\", std::string(kFolder) + "data\\asagi.exe",
                                    std::string(":") + kFolder + "data\\more\\",
                                    std::string(kFolder) + "data\\more\\asagi.exe"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), logged), lines.end()) << logged;
  UninstallDone();
  ExpectNoInstallation();
}

// The player's own file where the game's goes, in a folder of theirs.
TEST_F(BrokenOffUnderWine, APlayersFileTheCopyWroteOverComesBackByteForByte) {
  const std::string players = std::string(kFolder) + "voice.dat";
  const std::string bytes("the player's\0 own\r\nsave\x81\x5C", 25);
  for (bool completes : {false, true}) {
    SCOPED_TRACE(completes ? "the installation completes" : "broken off at the disc prompt");
    ASSERT_TRUE(CreateDirectoryA("C:\\Games", 0) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryA(kFolder, 0) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(WriteFileBytes(players, bytes));
    OpenMainDialog();
    StartInstall(L"C:\\Games\\", completes ? kMinimalOption : kFullOption);
    Answer(L"インストールフォルダ確認", L"フォルダ\"C:\\Games\\AsagiNoKioku\\\"にインストールします。よろしいですか？", IDYES);
    if (!completes) {
      CancelAtTheDiscPrompt();
      EXPECT_EQ(ReadFileBytes(players), bytes);
      EXPECT_FALSE(Exists(kLog));
      EXPECT_FALSE(Exists(makerMenu));
    } else {
      ASSERT_TRUE(WaitForButtons("011")) << Buttons() << "\n" << DescribeScreen();
      EXPECT_EQ(ReadFileBytes(players), ReadFileBytes("D:\\game\\voice.dat"));
      CloseMainDialog();
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(kFolder) + "~DXK*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a kept copy left: " << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
  }
}

}  // namespace
