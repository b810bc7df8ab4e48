// The installer and the sample game on a Windows whose system locale is not
// Japanese (run by ctest once for each of en_US, zh_CN and ko_KR, and once
// on ja_JP, through wine-run.sh's DEXO_WINE_LOCALE): every text the player
// reads, every name made and every value the programs list shows is read
// back through the wide functions and compared with the Japanese the disc
// and the installer hold. This program speaks UTF-16 only, so that it reads
// what the player sees, not what the system's code page makes of it.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "installer_session.h"
#include "screenshot.h"
#include "uninstall_session.h"
#include "windows_driver.h"

using namespace driver;
using namespace session;

namespace {

typedef std::vector<std::wstring> Texts;

const wchar_t kMaker[] = L"星詠みソフト";
const wchar_t kDefaultFolder[] = L"C:\\Program Files\\Hoshiyomi\\AsagiNoKioku\\";
const wchar_t kHangulParent[] = L"C:\\게임\\";
const wchar_t kHangulProfile[] = L"C:\\users\\김";
const wchar_t kStartMenuKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const wchar_t kUserStartMenuKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t kRecord[] = L"Software\\Hoshiyomi\\AsagiNoKioku";

std::wstring Locale() {
  const char* name = getenv("DEXO_WINE_LOCALE");
  return Wide(name && *name ? name : "ja_JP");
}

// The names a full installation of the sample disc makes in its folder.
Texts GameFolderNames(bool withMovie) {
  Texts names = {L"asagi.exe", L"asagi1.bmp", L"asagi2.bmp", L"asagi3.bmp", L"asagi4.bmp", L"instlog.txt",
                 L"scenario.txt", L"scene.txt", L"tapwatch.dll", L"uninst", L"voice.dat", L"whirl.dll"};
  if (withMovie) names.insert(names.begin() + 6, L"movie");
  return names;
}

struct OtherLocale : UninstallSession {
  std::wstring programs;

  void SetUp() override {
    // The first disc as pressed: the real game and the DirectX set-up on it.
    ASSERT_EQ(CopyTree(WindowsPath(DEXO_SAMPLE_DISCS "/disc1"), "D:"), "");
    programs = RegistryText(HKEY_CURRENT_USER, kStartMenuKey, L"Programs");
  }
  std::wstring MakerMenu() { return programs + L"\\" + kMaker; }

  // Options dialog through to an installed game: the folder question, no
  // DirectX, the main dialog showing it installed.
  void Install(const wchar_t* parent, int option = kMinimalOption) {
    ASSERT_NO_FATAL_FAILURE(StartInstall(parent, option));
    ASSERT_EQ(driver::Answer(L"インストールフォルダ作成確認", IDYES, copy.id),
              L"フォルダ\"" + std::wstring(parent) + L"AsagiNoKioku\\\"を作成します。よろしいですか？")
        << DescribeScreen();
    if (option == kFullOption) {
      HWND prompt = WaitForWindow(L"ドライブ入替確認", copy.id);
      ASSERT_NE(prompt, nullptr) << DescribeScreen();
      EXPECT_EQ(MessageBoxText(prompt), L"ドライブDに「浅葱の記憶 ディスク2」を入れてＯＫを押してください。");
      ASSERT_EQ(CopyTree(WindowsPath(DEXO_SAMPLE_DISCS "/disc2"), "D:"), "");
      Click(prompt, IDOK);
      // The first disc goes back in for the rest of the run.
      ASSERT_TRUE(WaitUntil([&] { return !IsWindow(prompt); }, 5000));
    }
    Answer(L"DirectXインストール確認", L"DirectXをインストールしますか？", IDNO);
    ASSERT_TRUE(WaitForButtons("011")) << Buttons() << "\n" << DescribeScreen();
  }
  // What the installation left that a player sees: its folder's names, the
  // Start menu's folder and shortcuts, the programs list's entry.
  void ExpectInstalled(const std::wstring& folder, bool withMovie) {
    EXPECT_EQ(FolderNames(folder), GameFolderNames(withMovie));
    EXPECT_EQ(FolderNames(folder + L"uninst"), (Texts{L"install.txt", L"installer.bmp", L"installer.exe"}));
    EXPECT_EQ(FolderNames(MakerMenu()), Texts{L"浅葱の記憶"});
    // The full installation's file list adds a shortcut to the scenario.
    EXPECT_EQ(FolderNames(MakerMenu() + L"\\浅葱の記憶"),
              (withMovie ? Texts{L"AsagiNoKioku.lnk", L"シナリオを読む.lnk"} : Texts{L"AsagiNoKioku.lnk"}));
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kProgramsEntry, L"DisplayName"), kCaption);
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kProgramsEntry, L"Publisher"), kMaker);
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kProgramsEntry, L"InstallLocation"), folder);
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kProgramsEntry, L"UninstallString"),
              L"\"" + folder + L"uninst\\installer.exe\" /uninstall");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kRecord, L"gamedir"), folder);
  }
  void ExpectNothingLeft(const std::wstring& folder) {
    EXPECT_FALSE(Exists(folder)) << Utf8(folder);
    EXPECT_FALSE(Exists(MakerMenu())) << Utf8(MakerMenu());
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kProgramsEntry, L"DisplayName"), L"<no key>");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kRecord, L"gamedir"), L"<no key>");
  }
  // Run game: the installer ends and the game's window bears the scene
  // script's title, set again by the script once the plug-ins are loaded.
  void RunTheGame(const std::wstring& folder) {
    Click(dialog, kRunGame);
    Answer(L"実行確認", L"ゲームを起動します。", IDOK);
    EXPECT_EQ(WaitForExit(copy), 0);
    dialog = 0;
    HWND game = WaitForTitle(kCaption);
    ASSERT_NE(game, nullptr) << DescribeScreen();
    Process gameProcess = OfWindow(game);
    EXPECT_EQ(ImagePathOf(gameProcess), folder + L"asagi.exe");
    Sleep(1000);
    EXPECT_EQ(Title(game), kCaption);
    // Nothing to warn of: both plug-ins load from the game's folder.
    EXPECT_EQ(CountWindows(gameProcess.id, L"注意"), 0) << DescribeScreen();
    Close(game);
    EXPECT_EQ(WaitForExit(gameProcess), 0);
    Close(gameProcess);
  }
  // The programs list's uninstall, without the disc: the question, then the
  // result; the main dialog never appears.
  void UninstallFromTheList() {
    ASSERT_TRUE(TakeTheDiscOut());
    Process started = StartAsTheListDoes(RegistryText(HKEY_CURRENT_USER, kProgramsEntry, L"UninstallString"));
    ASSERT_NE(started.handle, nullptr) << DescribeScreen();
    EXPECT_EQ(WaitForExit(started), 0);
    Close(started);
    EXPECT_EQ(driver::Answer(L"アンインストールの確認", IDYES, 0), L"浅葱の記憶をアンインストールします。よろしいですか？")
        << DescribeScreen();
    EXPECT_EQ(driver::Answer(L"アンインストール完了確認", IDOK, 0), L"アンインストールしました。") << DescribeScreen();
    Sleep(300);
    EXPECT_EQ(WaitForWindow(kCaption, 0, 200), nullptr);
  }
};

TEST_F(OtherLocale, InstallRunGameAndUninstallFromTheDisc) {
  printf("locale %s\n", Utf8(Locale()).c_str());
  ASSERT_NO_FATAL_FAILURE(OpenMainDialog());
  EXPECT_EQ(ChildTexts(dialog, L"Button"), (Texts{L"インストール", L"ゲーム実行", L"アンインストール"}));

  Click(dialog, kInstall);
  HWND options = WaitForWindow(std::wstring(kCaption) + L"のインストール", copy.id);
  ASSERT_NE(options, nullptr) << DescribeScreen();
  EXPECT_EQ(ChildTexts(options, L"Button"), (Texts{L"インストール開始", L"参照"}));
  EXPECT_EQ(ChildTexts(options, L"Static"),
            (Texts{L"インストール先（存在しない場合、新しく作成します。）", L"インストールオプション"}));
  EXPECT_EQ(ComboItems(GetDlgItem(options, kOptions)), (Texts{L"標準インストール (5Mb必要)", L"最小インストール (4Mb必要)"}));
  EXPECT_EQ(Text(GetDlgItem(options, 1006)), Wide(ReadFileBytes("D:\\comment.txt")));
  EXPECT_EQ(Text(GetDlgItem(options, kDestination)), L"C:\\Program Files\\Hoshiyomi\\");
  Close(options);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(options); }));

  ASSERT_NO_FATAL_FAILURE(Install(L"C:\\Program Files\\Hoshiyomi\\", kFullOption));
  ExpectInstalled(kDefaultFolder, true);
  EXPECT_EQ(FolderNames(std::wstring(kDefaultFolder) + L"movie"), Texts{L"opening.dat"});
  ASSERT_NO_FATAL_FAILURE(RunTheGame(kDefaultFolder));

  // A new run finds it installed; its uninstall leaves nothing.
  ASSERT_NO_FATAL_FAILURE(OpenMainDialog());
  EXPECT_EQ(Buttons(), "011");
  UninstallDone();
  ExpectNothingLeft(kDefaultFolder);
}

// The dialogs' texts are drawn in a font that has their characters, not as
// a row of boxes: "インストールオプション" is 11 characters of 8 different
// ones, "参照" 2 of 2.
TEST_F(OtherLocale, TheDialogsDrawTheirJapaneseInAFontThatHasIt) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDialog());
  Click(dialog, kInstall);
  HWND options = WaitForWindow(std::wstring(kCaption) + L"のインストール", copy.id);
  ASSERT_NE(options, nullptr) << DescribeScreen();
  Sleep(300);  // painted
  struct Case {
    HWND control;
    int pictures;
  } cases[] = {
      {FindWindowExW(options, 0, L"Static", L"インストールオプション"), 6},
      {FindWindowExW(options, 0, L"Static", L"インストール先（存在しない場合、新しく作成します。）"), 12},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.control, nullptr);
    int drawn = 0;
    EXPECT_GE(DistinctGlyphPictures(c.control, &drawn), c.pictures)
        << Utf8(Text(c.control)) << ": " << drawn << " characters drawn";
  }
  Close(options);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(options); }));
}

TEST_F(OtherLocale, TheProgramsListEntryUninstallsWithoutTheDisc) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDialog());
  ASSERT_NO_FATAL_FAILURE(Install(L"C:\\Program Files\\Hoshiyomi\\"));
  ExpectInstalled(kDefaultFolder, false);
  CloseMainDialog();
  UninstallFromTheList();
  ExpectNothingLeft(kDefaultFolder);
}

// A folder typed into the destination with characters Shift-JIS has no
// bytes for: the installation, the game and both uninstalls work there.
TEST_F(OtherLocale, AHangulDestinationInstallsRunsAndUninstalls) {
  const std::wstring folder = std::wstring(kHangulParent) + L"AsagiNoKioku\\";
  ASSERT_NO_FATAL_FAILURE(OpenMainDialog());
  ASSERT_NO_FATAL_FAILURE(Install(kHangulParent));
  ExpectInstalled(folder, false);
  ASSERT_NO_FATAL_FAILURE(RunTheGame(folder));
  UninstallFromTheList();
  ExpectNothingLeft(folder);

  // Once more, uninstalled from the disc.
  ASSERT_EQ(CopyTree(WindowsPath(DEXO_SAMPLE_DISCS "/disc1"), "D:"), "");
  ASSERT_NO_FATAL_FAILURE(OpenMainDialog());
  ASSERT_NO_FATAL_FAILURE(Install(kHangulParent));
  UninstallDone();
  ExpectNothingLeft(folder);
}

// A user whose profile folder has a Hangul name: the Start menu and the
// temp folder below C:\users\김\. The relaunch takes the user's temp folder
// when the Windows one cannot be written (the run mounts it read-only).
TEST_F(OtherLocale, AHangulProfileHoldsTheStartMenuAndTheRelaunchedCopy) {
  if (!getenv("DEXO_WINE_READ_ONLY_DONE")) GTEST_SKIP() << "the Windows temp folder could not be made read-only here";
  const std::wstring profile = kHangulProfile;
  const std::wstring roaming = profile + L"\\AppData\\Roaming";
  const std::wstring startMenu = roaming + L"\\Microsoft\\Windows\\Start Menu";
  const std::wstring temp = profile + L"\\Temp";
  for (const std::wstring& f : {profile, profile + L"\\AppData", roaming, roaming + L"\\Microsoft",
                                roaming + L"\\Microsoft\\Windows", startMenu, startMenu + L"\\Programs", temp})
    ASSERT_TRUE(CreateDirectoryW(f.c_str(), 0) || GetLastError() == ERROR_ALREADY_EXISTS) << Utf8(f);
  for (const wchar_t* key : {kStartMenuKey, kUserStartMenuKey}) {
    ASSERT_TRUE(SetRegistryText(HKEY_CURRENT_USER, key, L"Start Menu", startMenu));
    ASSERT_TRUE(SetRegistryText(HKEY_CURRENT_USER, key, L"Programs", startMenu + L"\\Programs"));
    ASSERT_TRUE(SetRegistryText(HKEY_CURRENT_USER, key, L"AppData", roaming));
  }
  // The installer inherits this process's profile and temp folder.
  ASSERT_TRUE(SetEnvironmentVariableW(L"USERPROFILE", profile.c_str()));
  ASSERT_TRUE(SetEnvironmentVariableW(L"TEMP", temp.c_str()));
  ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", temp.c_str()));
  programs = startMenu + L"\\Programs";

  ASSERT_NO_FATAL_FAILURE(OpenMainDialog());
  // The relaunch copy's first name of its own ("dexoinst-1.exe") in it.
  EXPECT_EQ(ImagePathOf(copy), temp + L"\\dexoinst-1.exe");
  ASSERT_NO_FATAL_FAILURE(Install(L"C:\\Program Files\\Hoshiyomi\\"));
  ExpectInstalled(kDefaultFolder, false);
  UninstallDone();
  ExpectNothingLeft(kDefaultFolder);
  CloseMainDialog();

  // The programs list's uninstall relaunches through the same temp folder.
  ASSERT_EQ(CopyTree(WindowsPath(DEXO_SAMPLE_DISCS "/disc1"), "D:"), "");
  ASSERT_NO_FATAL_FAILURE(OpenMainDialog());
  ASSERT_NO_FATAL_FAILURE(Install(L"C:\\Program Files\\Hoshiyomi\\"));
  CloseMainDialog();
  UninstallFromTheList();
  ExpectNothingLeft(kDefaultFolder);
  EXPECT_EQ(FolderNames(startMenu + L"\\Programs"), Texts{});
}

}  // namespace
