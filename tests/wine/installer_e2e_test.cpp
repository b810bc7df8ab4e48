// The whole installer under Wine, driven as a user would: from the disc's
// main dialog through an installation with a disc change and the DirectX
// offer, the game's start, a new run that finds the game installed, and the
// uninstall.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "installer_session.h"
#include "screenshot.h"
#include "windows_driver.h"

using namespace driver;

namespace {

const char kGameFolder[] = "C:\\Program Files\\Hoshiyomi\\AsagiNoKioku\\";

std::string Disc(const char* relative) { return WindowsPath(std::string(DEXO_SAMPLE_DIR) + "/" + relative); }

// Install, Run game, Uninstall enabled, as "1", "0" digits.
std::string Buttons(HWND dialog) { return Enabled(dialog, {kInstall, kRunGame, kUninstall}); }

bool WaitForButtons(HWND dialog, const std::string& states) {
  return WaitUntil([&] { return Buttons(dialog) == states; });
}

struct InstallerEndToEnd : ::testing::Test {
  void SetUp() override {
    // The first disc as pressed: installer, game and DirectX set-up on it.
    ASSERT_EQ(CopyTree(WindowsPath(DEXO_SAMPLE_DISCS "/disc1"), "D:"), "");
  }
  // Starts the disc program; the copy's main dialog and its process.
  HWND OpenMainDialog(Process* copy) { return driver::OpenMainDialog(kCaption, copy); }
  // Waits for the box, checks its text, presses the button.
  void Answer(const wchar_t* title, const std::wstring& text, int button, DWORD processId) {
    const std::wstring shown = driver::Answer(title, button, processId);
    ASSERT_NE(shown, L"<no box>") << "no such box; the screen:\n" << DescribeScreen();
    EXPECT_EQ(shown, text);
  }
};

TEST_F(InstallerEndToEnd, InstallRunReopenAndUninstall) {
  DWORD started = GetTickCount();
  Process copy;
  HWND dialog = OpenMainDialog(&copy);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Buttons(dialog), "100");  // not installed
  // Enter and Esc arrive as IDOK and IDCANCEL: neither closes the dialog.
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  Sleep(300);
  EXPECT_TRUE(IsWindow(dialog));

  // Install: the option with the disc change, the default destination.
  Click(dialog, kInstall);
  HWND options = WaitForWindow(std::wstring(kCaption) + L"のインストール", copy.id);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(Text(GetDlgItem(options, kDestination)), L"C:\\Program Files\\Hoshiyomi\\");
  Click(options, kStart);
  Answer(L"インストールフォルダ作成確認",
         L"フォルダ\"C:\\Program Files\\Hoshiyomi\\AsagiNoKioku\\\"を作成します。よろしいですか？", IDYES, copy.id);

  // The disc prompt: the second disc goes in, then OK.
  HWND prompt = WaitForWindow(L"ドライブ入替確認", copy.id);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(MessageBoxText(prompt), L"ドライブDに「浅葱の記憶 ディスク2」を入れてＯＫを押してください。");
  ASSERT_EQ(CopyTree(Disc("disc2"), "D:"), "");
  Click(prompt, IDOK);

  // DirectX: Yes. The stand-in runs in D:\DirectX\ and the dialog waits.
  Answer(L"DirectXインストール確認", L"DirectXをインストールしますか？", IDYES, copy.id);
  HWND setup = WaitForWindow(L"DirectX");
  ASSERT_NE(setup, nullptr);
  Sleep(300);
  EXPECT_EQ(Buttons(dialog), "100");  // still waiting: the state changes after the set-up
  DWORD_PTR unused;
  EXPECT_EQ(SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 300, &unused), 0);
  EXPECT_EQ(ReadFileBytes("C:\\dxsetup.txt"), "folder=[D:\\DirectX]\r\n");
  Click(setup, IDOK);
  ASSERT_TRUE(WaitForButtons(dialog, "011"));  // installed, without reopening

  const std::string game = kGameFolder;
  for (const char* f : {"asagi.exe", "scenario.txt", "voice.dat", "movie\\opening.dat", "instlog.txt"})
    EXPECT_TRUE(Exists(game + f)) << f;
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), game);
  EXPECT_EQ(RegistryValue(kRecordKey, "exepath"), game + "asagi.exe");
  EXPECT_EQ(RegistryValue(kRecordKey, "instdrv"), "D:\\");
  EXPECT_EQ(RegistryValue(kRecordKey, "instopt"), "0");

  // Run game: the execmessage, then the recorded program in "gamedir"; the
  // installer ends with 0.
  Click(dialog, kRunGame);
  Answer(L"実行確認", L"ゲームを起動します。", IDOK, copy.id);
  EXPECT_EQ(WaitForExit(copy), 0);
  Close(copy);
  // The game's window, in "gamedir"; closed, the game ends with 0.
  HWND gameWindow = WaitForWindow(kCaption);
  ASSERT_NE(gameWindow, nullptr) << DescribeScreen();
  Process gameProcess = OfWindow(gameWindow);
  EXPECT_EQ(CurrentFolderOf(gameProcess), Wide(game));
  Close(gameWindow);
  EXPECT_EQ(WaitForExit(gameProcess), 0);
  Close(gameProcess);

  // A new run starts installed; Uninstall removes everything it logged.
  dialog = OpenMainDialog(&copy);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Buttons(dialog), "011");
  Click(dialog, kUninstall);
  Answer(L"アンインストールの確認", L"浅葱の記憶をアンインストールします。よろしいですか？", IDYES, copy.id);
  Answer(L"アンインストール完了確認", L"アンインストールしました。", IDOK, copy.id);
  EXPECT_TRUE(WaitForButtons(dialog, "100"));
  EXPECT_FALSE(Exists(game + "asagi.exe"));
  EXPECT_FALSE(Exists(game + "movie"));
  EXPECT_FALSE(Exists(game + "instlog.txt"));
  EXPECT_EQ(RegistryValue(kRecordKey, "exepath"), "<no key>");
  Close(dialog);
  EXPECT_EQ(WaitForExit(copy), 0);
  Close(copy);
  printf("end to end under Wine: %lu ms\n", GetTickCount() - started);
}

TEST_F(InstallerEndToEnd, FailedUninstallKeepsOrDeletesOnlyTheRecord) {
  // A record whose installation folder holds a log this installer never
  // wrote (a line longer than any it writes). (A log that is gone is
  // another case: what stands outside the folder is removed.)
  ASSERT_TRUE(WriteRecord(kRecordKey, "C:\\Nowhere\\", "C:\\Nowhere\\asagi.exe"));
  ASSERT_TRUE(CreateDirectoryA("C:\\Nowhere", 0));
  ASSERT_TRUE(WriteFileBytes("C:\\Nowhere\\instlog.txt", std::string(300, 'x') + "\r\n"));

  Process copy;
  HWND dialog = OpenMainDialog(&copy);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Buttons(dialog), "011");
  for (int answer : {IDNO, IDYES}) {
    Click(dialog, kUninstall);
    Answer(L"アンインストールの確認", L"浅葱の記憶をアンインストールします。よろしいですか？", IDYES, copy.id);
    Answer(L"インストールログ読込失敗", L"インストールログが読めません。", IDOK, copy.id);
    Answer(L"アンインストール失敗",
           L"アンインストールに失敗しました。レジストリのインストール情報を削除しますか？", answer, copy.id);
    if (answer == IDNO) {
      Sleep(200);
      EXPECT_EQ(Buttons(dialog), "011");
      EXPECT_EQ(RegistryValue(kRecordKey, "exepath"), "C:\\Nowhere\\asagi.exe");
    }
  }
  EXPECT_TRUE(WaitForButtons(dialog, "100"));
  EXPECT_EQ(RegistryValue(kRecordKey, "exepath"), "<no key>");
  Close(dialog);
  EXPECT_EQ(WaitForExit(copy), 0);
  Close(copy);
}

// The dialog's client area as the screen shows it, 256 x 256 from (25, 20),
// as top-down RGB bytes.
std::string PictureArea(HWND dialog) {
  const std::string dib = ClientPixels(dialog, 25, 20, 256, 256);  // rows of 768 bytes: no padding
  std::string rgb(256 * 256 * 3, '\0');
  for (int y = 0; y < 256; ++y) {
    const char* row = &dib[(size_t)(255 - y) * 256 * 3];
    for (int x = 0; x < 256; ++x) {
      const int i = y * 256 + x;
      rgb[3 * i] = row[3 * x + 2];
      rgb[3 * i + 1] = row[3 * x + 1];
      rgb[3 * i + 2] = row[3 * x];
    }
  }
  return rgb;
}

TEST_F(InstallerEndToEnd, MainDialogShowsTheTitlePicturePixelForPixel) {
  const char* const names[] = {"depth24", "depth8", 0};
  for (const char* name : names) {
    DeleteFileA("D:\\installer.bmp");
    std::string expected;
    if (name) {
      std::string folder = WindowsPath(DEXO_TEST_BITMAPS) + "\\" + name;
      ASSERT_TRUE(CopyFileA((folder + ".bmp").c_str(), "D:\\installer.bmp", FALSE)) << name;
      expected = ReadFileBytes(folder + ".rgb");
      ASSERT_EQ(expected.size(), 256u * 256u * 3u) << name;
    } else {
      // Without a picture the area shows the dialog's background.
      COLORREF face = GetSysColor(COLOR_BTNFACE);
      for (int i = 0; i < 256 * 256; ++i) expected += {(char)GetRValue(face), (char)GetGValue(face), (char)GetBValue(face)};
    }
    Process copy;
    HWND dialog = OpenMainDialog(&copy);
    ASSERT_NE(dialog, nullptr);
    // The first paint may come late on a loaded machine: look again for a while.
    size_t differing = 0;
    for (int look = 0; look < 30; ++look) {
      Sleep(100);
      std::string shown = PictureArea(dialog);
      differing = 0;
      for (size_t i = 0; i < shown.size(); ++i) differing += shown[i] != expected[i];
      if (differing == 0) break;
    }
    EXPECT_EQ(differing, 0u) << (name ? name : "no picture");
    Close(dialog);
    EXPECT_EQ(WaitForExit(copy), 0);
    Close(copy);
  }
}

}  // namespace
