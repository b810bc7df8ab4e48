// What the user is told where the installer used to end or sit without a
// word: Run game without its program, a source file that cannot be opened,
// an install.txt whose keywords stand inside an earlier value, and a bland
// or title that names no registry key. The real
// installer under Wine, driven from outside.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "installer_session.h"
#include "windows_driver.h"

using namespace driver;

namespace {


std::string Sample(const char* relative) { return WindowsPath(std::string(DEXO_SAMPLE_DIR) + "/" + relative); }

struct UserTold : ::testing::Test {
  Process copy;
  void SetUp() override {
    ASSERT_EQ(CopyTree(Sample("disc1"), "D:"), "");
    ASSERT_EQ(CopyTree(Sample("disc2"), "D:"), "");
    ASSERT_TRUE(CopyFileA(WindowsPath(DEXO_INSTALLER_EXE).c_str(), "D:\\installer.exe", FALSE));
    ASSERT_TRUE(CopyFileA(WindowsPath(DEXO_GAME_EXE).c_str(), "D:\\game\\asagi.exe", FALSE));
  }
  void TearDown() override { Close(copy); }
};

TEST_F(UserTold, RunGameWithItsProgramRemovedShowsItsBoxAndEnds) {
  ASSERT_TRUE(WriteRecord(kRecordKey, "C:\\Games\\AsagiNoKioku\\", "C:\\Games\\AsagiNoKioku\\asagi.exe"));
  CreateDirectoryA("C:\\Games", 0);
  CreateDirectoryA("C:\\Games\\AsagiNoKioku", 0);

  HWND dialog = OpenMainDialog(kCaption, &copy);
  ASSERT_NE(dialog, nullptr);
  Click(dialog, kRunGame);
  EXPECT_EQ(Answer(L"実行確認", IDOK, copy.id), L"ゲームを起動します。");
  HWND box = WaitForWindow(L"起動エラー", copy.id);
  ASSERT_NE(box, nullptr) << DescribeScreen();
  EXPECT_EQ(MessageBoxText(box), L"ゲーム\"C:\\Games\\AsagiNoKioku\\asagi.exe\"を起動できません。");
  EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
  Click(box, IDOK);
  EXPECT_EQ(WaitForExit(copy), 0);
}

TEST_F(UserTold, ASourceFileThatCannotBeOpenedIsToldAndTheCopyEndsBrokenOff) {
  // Held open by another program that shares it with nobody.
  HANDLE held = CreateFileA("D:\\game\\voice.dat", GENERIC_READ, 0, 0, OPEN_EXISTING, 0, 0);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HWND dialog = OpenMainDialog(kCaption, &copy);
  ASSERT_NE(dialog, nullptr);
  Click(dialog, kInstall);
  HWND options = WaitForWindow(L"浅葱の記憶のインストール", copy.id);
  ASSERT_NE(options, nullptr);
  SendMessageW(GetDlgItem(options, kDestination), WM_SETTEXT, 0, (LPARAM)L"C:\\Games\\");
  Click(options, kStart);
  EXPECT_NE(Answer(L"インストールフォルダ作成確認", IDYES, copy.id), L"<no box>");

  // At once, owned by the progress window of that file.
  HWND box = WaitForWindow(L"エラー", copy.id, 5000);
  ASSERT_NE(box, nullptr) << Titles(copy.id);
  EXPECT_EQ(MessageBoxText(box), L"ファイル\"D:\\game\\voice.dat\"が開けません。");
  HWND owner = GetWindow(box, GW_OWNER);
  wchar_t ownerTitle[100] = L"";
  InternalGetWindowText(owner, ownerTitle, 100);
  EXPECT_STREQ(ownerTitle, L"ファイルをコピーしています");
  Click(box, IDOK);

  // The copy is broken off and rolled back: no folder, no log, no record.
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(owner); }, 5000)) << "the progress window did not end";
  EXPECT_EQ(Answer(L"エラー", IDOK, copy.id), L"ファイルのコピーが正常に行われませんでした。");
  EXPECT_EQ(WaitForExit(copy), 0);
  CloseHandle(held);
  EXPECT_FALSE(Exists("C:\\Games"));
  EXPECT_EQ(RegistryValue(kRecordKey, "exepath"), "<no key>");
}

TEST_F(UserTold, KeywordsInsideAnEarlierExecmessageAreNoStatements) {
  // Before the fix, "title" and "bland" in the message were taken for the
  // statements: the program ended, or a wrong key and folder were used.
  const std::string installTxt =
      "caption \"\x90\xf3\x94\x4b\x82\xcc\x8b\x4c\x89\xaf\"\r\n"  // 浅葱の記憶
      "maker \"\x90\xaf\x89\x72\x82\xdd\x83\x5c\x83\x74\x83\x67\"\r\n"  // 星詠みソフト
      "execmessage \"Press a key at the title screen; bland music \"\r\n"
      "title \"AsagiNoKioku\"\r\n"
      "bland \"Hoshiyomi\"\r\n";
  ASSERT_TRUE(WriteFileBytes("D:\\install.txt", installTxt));
  HWND dialog = OpenMainDialog(kCaption, &copy);
  ASSERT_NE(dialog, nullptr) << DescribeScreen();
  Click(dialog, kInstall);
  HWND options = WaitForWindow(L"浅葱の記憶のインストール", copy.id);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(Text(GetDlgItem(options, kDestination)), L"C:\\Program Files\\Hoshiyomi\\");
  SendMessageW(GetDlgItem(options, kOptions), CB_SETCURSEL, 1, 0);  // no disc change
  Click(options, kStart);
  EXPECT_EQ(Answer(L"インストールフォルダ作成確認", IDYES, copy.id),
            L"フォルダ\"C:\\Program Files\\Hoshiyomi\\AsagiNoKioku\\\"を作成します。よろしいですか？");
  ASSERT_TRUE(WaitUntil([&] { return Enabled(dialog, {kInstall, kRunGame, kUninstall}) == "011"; }, 20000))
      << Titles(copy.id);
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "C:\\Program Files\\Hoshiyomi\\AsagiNoKioku\\");
  EXPECT_TRUE(Exists("C:\\Program Files\\Hoshiyomi\\AsagiNoKioku\\asagi.exe"));

  // The message itself is read whole.
  Click(dialog, kRunGame);
  EXPECT_EQ(Answer(L"実行確認", IDOK, copy.id), L"Press a key at the title screen; bland music ");
  EXPECT_EQ(WaitForExit(copy), 0);
  HWND game = WaitForWindow(kCaption);
  ASSERT_NE(game, nullptr);
  Process gameProcess = OfWindow(game);
  Click(game, IDOK);
  EXPECT_EQ(WaitForExit(gameProcess), 0);
  Close(gameProcess);
}

// A bland that ends in a lone lead byte, or a title that begins with a
// backslash, names no registry key: the installation would be recorded
// where no uninstall finds it. Start refuses it, naming the statement,
// before anything is made.
TEST_F(UserTold, ABlandOrTitleThatNamesNoKeyIsRefusedAtStartWithNothingMade) {
  const struct {
    const char* title;
    const char* bland;
    const wchar_t* statement;
  } cases[] = {{"AsagiNoKioku", "Hoshiyomi\x82", L"bland"}, {"\\AsagiNoKioku", "Hoshiyomi", L"title"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string installTxt = std::string("caption \"\x90\xf3\x94\x4b\x82\xcc\x8b\x4c\x89\xaf\"\r\n"
                                               "maker \"\x90\xaf\x89\x72\x82\xdd\x83\x5c\x83\x74\x83\x67\"\r\n"
                                               "title \"") +
                                   c.title + "\"\r\nbland \"" + c.bland + "\"\r\n";
    ASSERT_TRUE(WriteFileBytes("D:\\install.txt", installTxt));
    HWND dialog = OpenMainDialog(kCaption, &copy);
    ASSERT_NE(dialog, nullptr) << DescribeScreen();
    Click(dialog, kInstall);
    HWND options = WaitForWindow(L"浅葱の記憶のインストール", copy.id);
    ASSERT_NE(options, nullptr);
    SendMessageW(GetDlgItem(options, kDestination), WM_SETTEXT, 0, (LPARAM)L"C:\\Games\\");
    Click(options, kStart);
    EXPECT_EQ(Answer(L"エラー", IDOK, copy.id),
              std::wstring(L"install.txtの") + c.statement +
                  L"の値は、レジストリのキー名に使えません（空、先頭か末尾が\\、\\が二つ続く、制御文字を含む、"
                  L"２バイト文字の１バイト目だけの文字がある）。");
    EXPECT_EQ(WaitForExit(copy), 0);
    Close(copy);
    EXPECT_FALSE(Exists("C:\\Games"));
    HKEY software;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &software), ERROR_SUCCESS);
    HKEY brand;
    EXPECT_NE(RegOpenKeyExA(software, "Hoshiyomi", 0, KEY_READ, &brand), ERROR_SUCCESS);
    RegCloseKey(software);
  }
}

}  // namespace
