// Logs that the earlier installer (commit 31f547b, before the log said what
// each line is) wrote for every option of the sample disc, uninstalled by
// this one under Wine: what they name goes and nothing stays; a file in use
// keeps a log the next uninstall accepts.
// The logs in earlier_logs/ are that installer's own, made by this test
// with DEXO_EARLIER_INSTALLER naming its installer.exe (DEXO_EARLIER_LOGS the
// folder to write them to); the Programs folder of the prefix stands as
// "<Programs>" in them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <string>

#include "uninstall_session.h"
#include "windows_driver.h"

using namespace driver;
using namespace session;

namespace {

const char kFolder[] = "C:\\Games\\AsagiNoKioku\\";
const char kLog[] = "C:\\Games\\AsagiNoKioku\\instlog.txt";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

struct EarlierLogUnderWine : UninstallSession, ::testing::WithParamInterface<int> {
  std::string programs = RegistryValue(kShellFolders, "Programs");
  std::string makerMenu = programs + "\\星詠みソフト";
  std::string Fixture() const {
    return std::string(DEXO_EARLIER_LOGS_DIR) + "/option" + std::to_string(GetParam()) + ".txt";
  }
  void InstallOption() {
    StartInstall(L"C:\\Games\\", GetParam());
    Answer(L"インストールフォルダ作成確認", L"フォルダ\"C:\\Games\\AsagiNoKioku\\\"を作成します。よろしいですか？", IDYES);
    if (GetParam() == kFullOption) {
      ASSERT_EQ(CopyTree(WindowsPath(std::string(DEXO_SAMPLE_DIR) + "/disc2"), "D:"), "");
      Answer(L"ドライブ入替確認", L"ドライブDに「浅葱の記憶 ディスク2」を入れてＯＫを押してください。", IDOK);
    }
    ASSERT_TRUE(WaitForButtons("011")) << Buttons() << "\n" << DescribeScreen();
  }
  void ExpectNothingLeft() {
    EXPECT_FALSE(Exists("C:\\Games"));
    EXPECT_FALSE(Exists(makerMenu));
    EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");
  }
};

TEST_P(EarlierLogUnderWine, UninstallsAsBeforeAndAPartialUninstallKeepsALogTheNextAccepts) {
  const char* earlier = getenv("DEXO_EARLIER_INSTALLER");
  if (earlier) {
    // Making the fixture: the earlier installer installs, its log is kept.
    ASSERT_TRUE(CopyFileA(WindowsPath(earlier).c_str(), "D:\\installer.exe", FALSE));
    OpenMainDialog();
    InstallOption();
    const char* out = getenv("DEXO_EARLIER_LOGS");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(WriteFileBytes(WindowsPath(std::string(out) + "/option" + std::to_string(GetParam()) + ".txt"),
                               Replaced(ReadFileBytes(kLog), programs, "<Programs>")));
    return;
  }
  const std::string log = Replaced(ReadFileBytes(WindowsPath(Fixture())), "<Programs>", programs);
  ASSERT_NE(log.find(":" + makerMenu + "\r\n"), std::string::npos) << "not an earlier installer's log:\n" << log;
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "a game file in use, then a second uninstall" : "one uninstall");
    // The files as this installer puts them; the log as the earlier one wrote it.
    OpenMainDialog();
    InstallOption();
    ASSERT_TRUE(WriteFileBytes(kLog, log));
    if (!held) {
      UninstallDone();
    } else {
      // Another game of the maker keeps the maker's folder.
      const std::string other = makerMenu + "\\月詠み";
      ASSERT_TRUE(CreateDirectoryA(other.c_str(), 0));
      ASSERT_TRUE(WriteFileBytes(other + "\\Tsukiyomi.lnk", "another game's"));
      Process holder = HoldFile(DEXO_HOLD_FILE_EXE, std::string(kFolder) + "voice.dat");
      ASSERT_NE(holder.handle, nullptr);
      ConfirmUninstall();
      Answer(L"アンインストール失敗",
             L"ファイル\"C:\\Games\\AsagiNoKioku\\voice.dat\"を削除できません。"
             L"アンインストールに失敗しました。レジストリのインストール情報を削除しますか？",
             IDNO);
      TerminateProcess(holder.handle, 0);
      EXPECT_EQ(WaitForExit(holder), 0);
      Close(holder);
      UninstallDone();
      EXPECT_EQ(ReadFileBytes(other + "\\Tsukiyomi.lnk"), "another game's");
      ASSERT_TRUE(DeleteFileA((other + "\\Tsukiyomi.lnk").c_str()));
      ASSERT_TRUE(RemoveDirectoryA(other.c_str()));
      ASSERT_TRUE(RemoveDirectoryA(makerMenu.c_str()));
    }
    ExpectNothingLeft();
    CloseMainDialog();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOption, EarlierLogUnderWine, ::testing::Values(kFullOption, kMinimalOption));

}  // namespace
