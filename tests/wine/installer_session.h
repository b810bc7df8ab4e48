// The real installer on the sample disc, driven from outside as a user
// would: started from D:\, the minimal option installed into a chosen
// folder, the uninstall with its boxes answered.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "windows_driver.h"

namespace session {

const wchar_t kCaption[] = L"浅葱の記憶";
const char kRecordKey[] = "software\\Hoshiyomi\\AsagiNoKioku";
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
enum { kInstall = 1001, kRunGame = 1002, kUninstall = 1003, kStart = 1005, kOptions = 1007, kDestination = 1008 };
enum { kMinimalOption = 1 };  // "game" -> "": the game's files into the folder itself

inline std::string Narrow(const std::wstring& w) {
  char out[2048] = "";
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, out, sizeof out, 0, 0);
  return out;
}

struct InstallerSession : ::testing::Test {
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

  // Starts the disc program and waits for its copy's main dialog.
  void OpenMainDialog() {
    driver::Close(copy);
    driver::Process disc = driver::Start(L"D:\\installer.exe", L"D:\\installer.exe", L"D:\\");
    EXPECT_EQ(driver::WaitForExit(disc), 0);
    driver::Close(disc);
    dialog = driver::WaitForWindow(kCaption);
    ASSERT_NE(dialog, nullptr) << driver::DescribeScreen();
    copy = driver::OfWindow(dialog);
  }
  // Install, Run game, Uninstall enabled, as "1", "0" digits.
  std::string Buttons() {
    std::string s;
    for (int id : {kInstall, kRunGame, kUninstall}) s += IsWindowEnabled(GetDlgItem(dialog, id)) ? '1' : '0';
    return s;
  }
  bool WaitForButtons(const std::string& states) {
    for (int i = 0; i < 400; ++i) {
      if (Buttons() == states) return true;
      Sleep(50);
    }
    return false;
  }
  // A window of the copy with this title; a fatal box instead fails.
  HWND WaitFor(const std::wstring& title, int timeoutMs = 20000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
      for (HWND w : driver::TopLevelWindows(copy.id)) {
        if (!IsWindowVisible(w)) continue;
        std::wstring t = driver::Text(w);
        if (t == title) return w;
        if (t == L"エラー") {
          ADD_FAILURE() << "fatal box: " << Narrow(driver::MessageBoxText(w));
          return 0;
        }
      }
      Sleep(50);
    }
    ADD_FAILURE() << "no window " << Narrow(title) << "; the screen:\n" << driver::DescribeScreen();
    return 0;
  }
  // Waits for the box, checks its text, presses the button.
  void Answer(const wchar_t* title, const std::wstring& text, int button) {
    HWND box = WaitFor(title);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(driver::MessageBoxText(box), text);
    driver::Click(box, button);
    for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(20);
  }
  // Opens the options dialog, picks the option and the destination's parent
  // (such as "C:\Games\"), and presses Start; the folder question is next.
  void StartInstall(const wchar_t* parent) {
    driver::Click(dialog, kInstall);
    HWND options = WaitFor(std::wstring(kCaption) + L"のインストール");
    ASSERT_NE(options, nullptr);
    SendMessageW(GetDlgItem(options, kOptions), CB_SETCURSEL, kMinimalOption, 0);
    SendMessageW(GetDlgItem(options, kDestination), WM_SETTEXT, 0, (LPARAM)parent);
    driver::Click(options, kStart);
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
    driver::Click(dialog, kUninstall);
    Answer(L"アンインストールの確認", L"浅葱の記憶をアンインストールします。よろしいですか？", IDYES);
  }
  void UninstallDone() {
    ConfirmUninstall();
    Answer(L"アンインストール完了確認", L"アンインストールしました。", IDOK);
    EXPECT_TRUE(WaitForButtons("100"));
  }
  // The failure question, answered No: the record stays.
  void UninstallFailed() {
    Answer(L"アンインストール失敗", L"アンインストールに失敗しました。レジストリのインストール情報を削除しますか？",
           IDNO);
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
