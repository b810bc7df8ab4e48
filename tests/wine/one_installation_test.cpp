// One installation at a time, each starting clean: the real installer under
// Wine, driven from outside, with commands posted to its dialogs while the
// installation asks and copies, as a second click (or another program)
// would send them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer_session.h"
#include "windows_driver.h"

using namespace driver;

namespace {

const wchar_t kOptionsTitle[] = L"浅葱の記憶のインストール";
const wchar_t kCopyingTitle[] = L"ファイルをコピーしています";
const char kFolder[] = "C:\\Games\\AsagiNoKioku\\";
// Large enough that its copy is seen running: 1 MiB a chunk, a pause between.
const size_t kLargeFileSize = 96u << 20;

std::string Sample(const char* relative) { return WindowsPath(std::string(DEXO_SAMPLE_DIR) + "/" + relative); }

void Post(HWND dialog, int command) { PostMessageW(dialog, WM_COMMAND, command, 0); }

struct OneInstallation : ::testing::Test {
  Process copy;
  void SetUp() override {
    ASSERT_EQ(CopyTree(Sample("disc1"), "D:"), "");
    ASSERT_TRUE(CopyFileA(WindowsPath(DEXO_INSTALLER_EXE).c_str(), "D:\\installer.exe", FALSE));
    ASSERT_TRUE(WriteFileBytes("D:\\game\\asagi.exe", "stand-in"));
  }
  void TearDown() override { Close(copy); }

  // Install with the destination C:\Games\, up to the Start click.
  HWND StartInstall(HWND dialog, int option) {
    Click(dialog, kInstall);
    HWND options = WaitForWindow(kOptionsTitle, copy.id);
    if (!options) return 0;
    SendMessageW(GetDlgItem(options, kOptions), CB_SETCURSEL, option, 0);
    SendMessageW(GetDlgItem(options, kDestination), WM_SETTEXT, 0, (LPARAM)L"C:\\Games\\");
    Click(options, kStart);
    return options;
  }
  // The folder question: the creation one, or the confirmation once the
  // folder exists. Yes.
  void AnswerFolderQuestion() {
    HWND box = 0;
    ASSERT_TRUE(WaitUntil([&] {
      for (const wchar_t* t : {L"インストールフォルダ作成確認", L"インストールフォルダ確認"})
        if ((box = WaitForWindow(t, copy.id, 0)) != 0) return true;
      return false;
    })) << Titles(copy.id);
    Click(box, IDYES);
    WaitUntil([&] { return !IsWindow(box); });
  }
  bool WaitForInstalled(HWND dialog) {
    return WaitUntil([&] { return Enabled(dialog, {kInstall, kRunGame, kUninstall}) == "011"; }, 30000);
  }
};

TEST_F(OneInstallation, BothDialogsTakeNoInputWhileItRunsAndPostedCommandsStartNothing) {
  ASSERT_TRUE(WriteFileBytes("D:\\game\\large.dat", std::string(kLargeFileSize, 'L')));
  HWND dialog = OpenMainDialog(kCaption, &copy);
  ASSERT_NE(dialog, nullptr);

  // The options dialog open: the main dialog takes no input, and a posted
  // Install opens no second options dialog.
  Click(dialog, kInstall);
  HWND options = WaitForWindow(kOptionsTitle, copy.id);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(Enabled(dialog, {0}) + Enabled(options, {0}), "01");
  Post(dialog, kInstall);
  Sleep(300);
  EXPECT_EQ(CountWindows(copy.id, kOptionsTitle), 1);

  // A refused destination gives the options dialog back.
  SendMessageW(GetDlgItem(options, kDestination), WM_SETTEXT, 0, (LPARAM)L"Games\\");
  Click(options, kStart);
  ASSERT_NE(WaitForWindow(L"インストールエラー", copy.id), nullptr);
  EXPECT_EQ(Enabled(dialog, {0}) + Enabled(options, {0}), "00");
  EXPECT_EQ(Answer(L"インストールエラー", IDOK, copy.id), L"インストール先は絶対パスで指定してください。");
  EXPECT_TRUE(WaitUntil([&] { return Enabled(options, {0}) == "1"; }));

  // The creation question: neither dialog takes input; a posted Start asks nothing more.
  SendMessageW(GetDlgItem(options, kDestination), WM_SETTEXT, 0, (LPARAM)L"C:\\Games\\");
  Click(options, kStart);
  HWND question = WaitForWindow(L"インストールフォルダ作成確認", copy.id);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(Enabled(dialog, {0}) + Enabled(options, {0}), "00");
  Post(options, kStart);
  Sleep(300);
  EXPECT_EQ(CountWindows(copy.id, L"インストールフォルダ作成確認"), 1);
  Click(question, IDYES);

  // The copy of the large file: neither takes input, and the commands posted
  // now reach the dialogs between two files.
  const std::string large = std::string(kFolder) + "large.dat";
  bool seen = WaitUntil([&] {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExA(large.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 0 &&
           data.nFileSizeLow < kLargeFileSize;
  }, 20000);
  ASSERT_TRUE(seen) << "the large file's copy was not seen running; " << Titles(copy.id);
  EXPECT_EQ(Enabled(dialog, {0}) + Enabled(options, {0}), "00");
  EXPECT_EQ(CountWindows(copy.id, kCopyingTitle), 1);
  for (int command : {kInstall, kUninstall, kRunGame}) Post(dialog, command);
  for (int command : {kStart, kBrowse}) Post(options, command);
  Close(options);

  // The disc prompt: the same again.
  HWND prompt = WaitForWindow(L"ドライブ入替確認", copy.id);
  ASSERT_NE(prompt, nullptr) << Titles(copy.id);
  EXPECT_EQ(Enabled(dialog, {0}) + Enabled(options, {0}), "00");
  Post(dialog, kInstall);
  Post(options, kStart);
  Sleep(300);
  // Nothing but the two dialogs and the prompt: no second question, no
  // uninstall or run question, no folder picker.
  std::vector<std::wstring> titles = WindowTitles(copy.id);
  std::sort(titles.begin(), titles.end());
  std::vector<std::wstring> expected = {kCaption, kOptionsTitle, L"ドライブ入替確認"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(titles, expected) << Titles(copy.id);
  ASSERT_EQ(CopyTree(Sample("disc2"), "D:"), "");
  Click(prompt, IDOK);

  ASSERT_TRUE(WaitForInstalled(dialog)) << Titles(copy.id);
  EXPECT_EQ(Enabled(dialog, {0}), "1");
  EXPECT_EQ(WindowTitles(copy.id), std::vector<std::wstring>{kCaption}) << Titles(copy.id);

  // Every file copied and logged once, into the chosen folder.
  std::vector<std::string> log = FileLines(std::string(kFolder) + "instlog.txt");
  std::vector<std::string> copied(log.begin(), std::find(log.begin(), log.end(), ">浅葱の記憶"));
  std::sort(copied.begin(), copied.end());
  const std::string folder = kFolder;
  // With the uninstaller beside the game: this program and the control files.
  // (Sorted: the marks of the lines first.)
  EXPECT_EQ(copied, (std::vector<std::string>{
                        "!" + folder + "uninst\\install.txt", "!" + folder + "uninst\\install.txt.new",
                        "!" + folder + "uninst\\installer.bmp", "!" + folder + "uninst\\installer.bmp.new",
                        "!" + folder + "uninst\\installer.exe", "!" + folder + "uninst\\installer.exe.new",
                        ":" + folder + "movie\\", ":" + folder + "uninst\\", folder + "asagi.exe",
                        folder + "large.dat", folder + "movie\\opening.dat", folder + "scenario.txt",
                        folder + "scene.txt", folder + "voice.dat", "^C:\\Games\\", "^" + folder, "{"}));
  EXPECT_EQ(ReadFileBytes(large).size(), kLargeFileSize);
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), kFolder);

  driver::Close(dialog);
  EXPECT_EQ(WaitForExit(copy), 0);
}

TEST_F(OneInstallation, ASecondInstallationInTheSameRunMakesOnlyItsOwnShortcuts) {
  ASSERT_EQ(CopyTree(Sample("disc2"), "D:"), "");  // the disc prompt finds the second disc
  const std::string programs = RegistryValue(kShellFolders, "Programs");
  const std::string menu = programs + "\\星詠みソフト\\浅葱の記憶";
  HWND dialog = OpenMainDialog(kCaption, &copy);
  ASSERT_NE(dialog, nullptr);

  // Option 0 declares a shortcut of its own.
  ASSERT_NE(StartInstall(dialog, 0), nullptr);
  AnswerFolderQuestion();
  ASSERT_NE(Answer(L"ドライブ入替確認", IDOK, copy.id), L"<no box>");
  ASSERT_TRUE(WaitForInstalled(dialog)) << Titles(copy.id);
  EXPECT_TRUE(Exists(menu + "\\シナリオを読む.lnk"));

  Click(dialog, kUninstall);
  Answer(L"アンインストールの確認", IDYES, copy.id);
  EXPECT_EQ(Answer(L"アンインストール完了確認", IDOK, copy.id), L"アンインストールしました。");
  ASSERT_FALSE(Exists(menu + "\\シナリオを読む.lnk"));

  // Option 1 declares none: only the game's own shortcut.
  ASSERT_NE(StartInstall(dialog, 1), nullptr);
  AnswerFolderQuestion();
  ASSERT_TRUE(WaitForInstalled(dialog)) << Titles(copy.id);
  EXPECT_TRUE(Exists(menu + "\\AsagiNoKioku.lnk"));
  EXPECT_FALSE(Exists(menu + "\\シナリオを読む.lnk"));
  std::vector<std::string> shortcuts;
  for (const std::string& line : FileLines(std::string(kFolder) + "instlog.txt"))
    if (line.size() > 4 && line.compare(line.size() - 4, 4, ".lnk") == 0) shortcuts.push_back(line);
  EXPECT_EQ(shortcuts, std::vector<std::string>{"*" + programs + "|星詠みソフト|浅葱の記憶|AsagiNoKioku.lnk"});
  EXPECT_EQ(RegistryValue(kRecordKey, "instopt"), "1");

  driver::Close(dialog);
  EXPECT_EQ(WaitForExit(copy), 0);
}

}  // namespace
