// The real installer on the sample disc for the uninstall's tests, driven
// from outside as a user would: the minimal option installed into a chosen
// folder, the uninstall with its boxes answered.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "installer_session.h"
#include "windows_driver.h"

namespace session {

enum {
  kFullOption = 0,     // the game, then a disc change and the second disc's movie
  kMinimalOption = 1,  // "game" -> "": the game's files into the folder itself
};

struct UninstallSession : ::testing::Test {
  driver::Process copy;  // the installer's copy in the temp folder
  HWND dialog = 0;

  void SetUp() override {
    ASSERT_EQ(driver::CopyTree(driver::WindowsPath(std::string(DEXO_SAMPLE_DIR) + "/disc1"), "D:"), "");
    ASSERT_TRUE(CopyFileA(driver::WindowsPath(DEXO_INSTALLER_EXE).c_str(), "D:\\installer.exe", FALSE));
    ASSERT_TRUE(driver::WriteFileBytes("D:\\game\\asagi.exe", "stand-in"));
  }
  void TearDown() override {
    if (dialog && IsWindow(dialog)) {
      driver::Close(dialog);
      driver::WaitForExit(copy);
    }
    driver::Close(copy);
  }

  void OpenMainDialog(const std::wstring& caption = driver::kCaption) {
    driver::Close(copy);
    dialog = driver::OpenMainDialog(caption, &copy);
    ASSERT_NE(dialog, nullptr) << driver::DescribeScreen();
  }
  // A start that finds a run broken off with its process: the question,
  // answered with button, then the main dialog.
  void OpenMainDialogAfterTheQuestion(const std::wstring& folder, int button) {
    driver::Close(copy);
    driver::Process disc = driver::Start(L"D:\\installer.exe", L"D:\\installer.exe", L"D:\\");
    ASSERT_EQ(driver::WaitForExit(disc), 0);
    driver::Close(disc);
    EXPECT_EQ(driver::Answer(L"中断されたインストール", button, 0),
              L"フォルダ\"" + folder + L"\"へのインストールが途中で終わっています。インストールされたものを元に戻しますか？")
        << driver::DescribeScreen();
    dialog = driver::WaitForWindow(driver::kCaption);
    ASSERT_NE(dialog, nullptr) << driver::DescribeScreen();
    copy = driver::OfWindow(dialog);
  }
  // The close box: the copy ends, so that the disc program may start again.
  void CloseMainDialog() {
    driver::Close(dialog);
    EXPECT_EQ(driver::WaitForExit(copy), 0);
    dialog = 0;
  }
  // The copy killed as a power cut or the task manager would end it.
  void KillTheCopy() {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, copy.id);
    ASSERT_NE(process, nullptr);
    TerminateProcess(process, 9);
    CloseHandle(process);
    EXPECT_EQ(driver::WaitForExit(copy), 9);
    dialog = 0;
  }
  // Install, Run game, Uninstall enabled, as "1", "0" digits.
  std::string Buttons() { return driver::Enabled(dialog, {driver::kInstall, driver::kRunGame, driver::kUninstall}); }
  bool WaitForButtons(const std::string& states) {
    return driver::WaitUntil([&] { return Buttons() == states; }, 20000);
  }
  // Waits for the copy's box, checks its text, presses the button.
  void Answer(const wchar_t* title, const std::wstring& text, int button) {
    std::wstring shown = driver::Answer(title, button, copy.id);
    EXPECT_EQ(shown, text) << "the screen:\n" << driver::DescribeScreen();
  }
  // Opens the options dialog, picks the option and the destination's parent
  // (such as "C:\Games\"), and presses Start; the folder question is next.
  void StartInstall(const wchar_t* parent, int option = kMinimalOption,
                    const std::wstring& caption = driver::kCaption) {
    driver::Click(dialog, driver::kInstall);
    HWND options = driver::WaitForWindow(caption + L"のインストール", copy.id);
    ASSERT_NE(options, nullptr) << driver::DescribeScreen();
    SendMessageW(GetDlgItem(options, driver::kOptions), CB_SETCURSEL, option, 0);
    SendMessageW(GetDlgItem(options, driver::kDestination), WM_SETTEXT, 0, (LPARAM)parent);
    driver::Click(options, driver::kStart);
  }
  // The whole installation into parent + "AsagiNoKioku\", new or not.
  void Install(const wchar_t* parent, bool folderExists = false) {
    StartInstall(parent);
    std::wstring folder = std::wstring(parent) + L"AsagiNoKioku\\";
    if (folderExists)
      Answer(L"インストールフォルダ確認", L"フォルダ\"" + folder + L"\"にインストールします。よろしいですか？", IDYES);
    else
      Answer(L"インストールフォルダ作成確認", L"フォルダ\"" + folder + L"\"を作成します。よろしいですか？", IDYES);
    ASSERT_TRUE(WaitForButtons("011")) << Buttons() << "\n" << driver::DescribeScreen();
  }
  void ConfirmUninstall() {
    driver::Click(dialog, driver::kUninstall);
    Answer(L"アンインストールの確認", L"浅葱の記憶をアンインストールします。よろしいですか？", IDYES);
  }
  void UninstallDone() {
    ConfirmUninstall();
    Answer(L"アンインストール完了確認", L"アンインストールしました。", IDOK);
    EXPECT_TRUE(WaitForButtons("100"));
  }
  // The failure question, answered No: the record stays. It names the first
  // file that stands, when one does.
  static std::wstring FailureQuestion(const std::string& standing = "") {
    return (standing.empty() ? L"" : L"ファイル\"" + driver::Wide(standing) + L"\"を削除できません。") +
           L"アンインストールに失敗しました。レジストリのインストール情報を削除しますか？";
  }
  void UninstallFailed(const std::string& standing = "") {
    Answer(L"アンインストール失敗", FailureQuestion(standing), IDNO);
    Sleep(200);
    EXPECT_EQ(Buttons(), "011");
  }
  void UninstallRefused() {
    ConfirmUninstall();
    Answer(L"インストールログ読込失敗", L"インストールログが読めません。", IDOK);
    UninstallFailed();
  }
};

}  // namespace session
