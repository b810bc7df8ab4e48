// One prefix, two locales: the sample disc installed on one system locale
// and uninstalled on another (check_cross_locale.sh runs one step at a
// time, each under its own DEXO_WINE_LOCALE, in one kept run folder). The
// install log written on the first must name the same files on the second.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "installer_session.h"
#include "uninstall_session.h"
#include "windows_driver.h"

using namespace driver;
using namespace session;

namespace {

const wchar_t kFolder[] = L"C:\\Program Files\\Hoshiyomi\\AsagiNoKioku\\";
const wchar_t kRecord[] = L"Software\\Hoshiyomi\\AsagiNoKioku";
const wchar_t kShellFoldersW[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

struct CrossLocale : UninstallSession {
  std::wstring makerMenu = RegistryText(HKEY_CURRENT_USER, kShellFoldersW, L"Programs") + L"\\星詠みソフト";
  void SetUp() override {}  // the disc stays in D: from the first step
  void ExpectNothingLeft() {
    EXPECT_FALSE(Exists(std::wstring(kFolder)));
    EXPECT_FALSE(Exists(makerMenu));
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kProgramsEntry, L"DisplayName"), L"<no key>");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kRecord, L"gamedir"), L"<no key>");
  }
};

TEST_F(CrossLocale, Install) {
  ASSERT_EQ(CopyTree(WindowsPath(DEXO_SAMPLE_DISCS "/disc1"), "D:"), "");
  ASSERT_NO_FATAL_FAILURE(OpenMainDialog());
  ASSERT_NO_FATAL_FAILURE(StartInstall(L"C:\\Program Files\\Hoshiyomi\\"));
  ASSERT_EQ(driver::Answer(L"インストールフォルダ作成確認", IDYES, copy.id),
            L"フォルダ\"" + std::wstring(kFolder) + L"\"を作成します。よろしいですか？")
      << DescribeScreen();
  Answer(L"DirectXインストール確認", L"DirectXをインストールしますか？", IDNO);
  ASSERT_TRUE(WaitForButtons("011")) << DescribeScreen();
  EXPECT_EQ(FolderNames(makerMenu + L"\\浅葱の記憶"), std::vector<std::wstring>{L"AsagiNoKioku.lnk"});
  CloseMainDialog();
}

TEST_F(CrossLocale, UninstallFromTheDisc) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDialog());
  EXPECT_EQ(Buttons(), "011");
  UninstallDone();
  ExpectNothingLeft();
}

TEST_F(CrossLocale, UninstallFromTheList) {
  ASSERT_TRUE(TakeTheDiscOut());
  Process started = StartAsTheListDoes(RegistryText(HKEY_CURRENT_USER, kProgramsEntry, L"UninstallString"));
  ASSERT_NE(started.handle, nullptr);
  EXPECT_EQ(WaitForExit(started), 0);
  Close(started);
  EXPECT_EQ(driver::Answer(L"アンインストールの確認", IDYES, 0), L"浅葱の記憶をアンインストールします。よろしいですか？")
      << DescribeScreen();
  EXPECT_EQ(driver::Answer(L"アンインストール完了確認", IDOK, 0), L"アンインストールしました。") << DescribeScreen();
  ExpectNothingLeft();
}

}  // namespace
