// The installed-programs entry and the uninstaller beside the game under
// Wine, driven from outside: the entry's values as the list reads them, its
// UninstallString run as the list runs it with no disc in the drive, a
// failed uninstall that keeps the entry, and a Program Files this process
// cannot write.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "uninstall_session.h"
#include "windows_driver.h"

using namespace driver;
using namespace session;

namespace {

const char kFolder[] = "C:\\Games\\AsagiNoKioku\\";
const char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hoshiyomi_AsagiNoKioku";

// Windows 98 and ME read only the machine's entries.
HKEY EntryRoot() { return (GetVersion() & 0x80000000u) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// A value of the entry as text ("<no key>", "<no value>"), numbers in decimal.
std::string EntryValue(const char* name, HKEY root = EntryRoot()) {
  HKEY key;
  if (RegOpenKeyExA(root, kEntryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  BYTE data[1024];
  DWORD size = sizeof data, type = 0;
  LONG result = RegQueryValueExA(key, name, 0, &type, data, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return "<no value>";
  if (type == REG_DWORD) return std::to_string(*(DWORD*)data);
  if (type != REG_SZ || size == 0 || data[size - 1] != 0) return "<not a text>";
  return std::string((const char*)data, size - 1);
}

std::string Today() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char s[16];
  snprintf(s, sizeof s, "%04u%02u%02u", t.wYear, t.wMonth, t.wDay);
  return s;
}

// KiB of the files the installation's log names in its folder.
unsigned LoggedKiB(const std::string& folder) {
  unsigned long long bytes = 0;
  for (const std::string& line : FileLines(folder + "instlog.txt")) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (line.compare(0, folder.size(), folder) == 0 && GetFileAttributesExA(line.c_str(), GetFileExInfoStandard, &data))
      bytes += data.nFileSizeLow;
  }
  return (unsigned)((bytes + 1023) / 1024);
}

void TakeTheDiscOut() { ASSERT_TRUE(driver::TakeTheDiscOut()); }

struct ProgramsEntryUnderWine : UninstallSession {
  std::string programs = RegistryValue(kShellFolders, "Programs");
  std::string makerMenu = programs + "\\星詠みソフト";

  Process RunFromTheList() { return StartAsTheListDoes(Wide(EntryValue("UninstallString"))); }
  // The list's uninstall through its boxes: the question, then the result.
  void UninstallFromTheList(bool succeeds) {
    Process started = RunFromTheList();
    ASSERT_NE(started.handle, nullptr) << EntryValue("UninstallString");
    EXPECT_EQ(WaitForExit(started), 0);
    Close(started);
    EXPECT_EQ(driver::Answer(L"アンインストールの確認", IDYES, 0), L"浅葱の記憶をアンインストールします。よろしいですか？")
        << DescribeScreen();
    if (succeeds) {
      EXPECT_EQ(driver::Answer(L"アンインストール完了確認", IDOK, 0), L"アンインストールしました。") << DescribeScreen();
    } else {
      EXPECT_EQ(driver::Answer(L"アンインストール失敗", IDNO, 0),
                L"アンインストールに失敗しました。レジストリのインストール情報を削除しますか？")
          << DescribeScreen();
    }
    // The main dialog never appears.
    Sleep(300);
    EXPECT_EQ(WaitForWindow(kCaption, 0, 200), nullptr);
  }
  void CloseMainDialog() {
    Close(dialog);
    EXPECT_EQ(WaitForExit(copy), 0);
    dialog = 0;
  }
};

TEST_F(ProgramsEntryUnderWine, TheEntryReadsBackAndItsCommandLineRemovesEverythingWithoutTheDisc) {
  OpenMainDialog();
  Install(L"C:\\Games\\");
  const std::string uninstaller = std::string(kFolder) + "uninst\\installer.exe";
  EXPECT_EQ(EntryValue("DisplayName"), "浅葱の記憶");
  EXPECT_EQ(EntryValue("UninstallString"), "\"" + uninstaller + "\" /uninstall");
  EXPECT_EQ(EntryValue("DisplayIcon"), std::string(kFolder) + "asagi.exe,0");
  EXPECT_EQ(EntryValue("Publisher"), "星詠みソフト");
  EXPECT_EQ(EntryValue("InstallLocation"), kFolder);
  EXPECT_EQ(EntryValue("InstallDate"), Today());
  EXPECT_EQ(EntryValue("EstimatedSize"), std::to_string(LoggedKiB(kFolder)));
  EXPECT_EQ(EntryValue("NoModify"), "1");
  EXPECT_EQ(EntryValue("NoRepair"), "1");
  // The other root holds nothing of it.
  EXPECT_EQ(EntryValue("DisplayName", EntryRoot() == HKEY_CURRENT_USER ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER),
            "<no key>");
  for (const char* f : {"installer.exe", "install.txt", "installer.bmp"})
    EXPECT_TRUE(Exists(std::string(kFolder) + "uninst\\" + f)) << f;
  CloseMainDialog();

  TakeTheDiscOut();
  UninstallFromTheList(true);
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_FALSE(Exists(makerMenu));
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");
  EXPECT_EQ(EntryValue("DisplayName"), "<no key>");
}

TEST_F(ProgramsEntryUnderWine, AFailedUninstallKeepsTheEntryAndASecondRunFinishes) {
  OpenMainDialog();
  Install(L"C:\\Games\\");
  CloseMainDialog();
  const std::string held = std::string(kFolder) + "voice.dat";
  Process holder = HoldFile(DEXO_HOLD_FILE_EXE, held);
  ASSERT_NE(holder.handle, nullptr);
  UninstallFromTheList(false);
  EXPECT_TRUE(Exists(held));
  EXPECT_EQ(EntryValue("DisplayName"), "浅葱の記憶");
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), kFolder);

  TerminateProcess(holder.handle, 0);
  EXPECT_EQ(WaitForExit(holder), 0);
  Close(holder);
  UninstallFromTheList(true);
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_EQ(EntryValue("DisplayName"), "<no key>");
}

TEST_F(ProgramsEntryUnderWine, TheDiscsUninstallRemovesTheEntryToo) {
  OpenMainDialog();
  Install(L"C:\\Games\\");
  ASSERT_EQ(EntryValue("DisplayName"), "浅葱の記憶");
  UninstallDone();
  EXPECT_EQ(EntryValue("DisplayName"), "<no key>");
  EXPECT_FALSE(Exists(kFolder));
}

// Run with "Program Files" and the Windows temp folder mounted read-only:
// as a standard user on Vista and later sees them.
TEST_F(ProgramsEntryUnderWine, WithoutRightsToProgramFilesTheGameGoesToTheUsersFolder) {
  if (GetVersion() & 0x80000000u) GTEST_SKIP() << "Windows 98 and ME have no rights on folders";
  if (!getenv("DEXO_WINE_READ_ONLY_DONE")) GTEST_SKIP() << "Program Files could not be made read-only here";
  ASSERT_TRUE(CopyFileA(WindowsPath(DEXO_GAME_EXE).c_str(), "D:\\game\\asagi.exe", FALSE));
  OpenMainDialog();
  // The copy runs from the user's own temp folder.
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  EXPECT_EQ(ImagePathOf(copy), Wide(std::string(temp) + "installer.exe"));

  Click(dialog, kInstall);
  HWND options = WaitForWindow(std::wstring(kCaption) + L"のインストール", copy.id);
  ASSERT_NE(options, nullptr) << DescribeScreen();
  char local[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathA(0, CSIDL_LOCAL_APPDATA, 0, 0, local), S_OK);
  const std::string parent = std::string(local) + "\\Programs\\Hoshiyomi\\";
  EXPECT_EQ(Text(GetDlgItem(options, kDestination)), Wide(parent));

  // A picked folder that cannot be written: refused, nothing made, the dialog stays.
  SendMessageW(GetDlgItem(options, kDestination), WM_SETTEXT, 0, (LPARAM)L"C:\\Program Files\\");
  Click(options, kStart);
  EXPECT_EQ(driver::Answer(L"インストールエラー", IDOK, copy.id),
            L"フォルダ\"C:\\Program Files\\\"には書き込めません。別のフォルダを選んでください。");
  EXPECT_FALSE(Exists("C:\\Program Files\\AsagiNoKioku"));
  EXPECT_TRUE(IsWindowVisible(options));

  // The default installs, the game runs, the entry uninstalls.
  SendMessageW(GetDlgItem(options, kDestination), WM_SETTEXT, 0, (LPARAM)Wide(parent).c_str());
  SendMessageW(GetDlgItem(options, kOptions), CB_SETCURSEL, kMinimalOption, 0);
  Click(options, kStart);
  const std::string folder = parent + "AsagiNoKioku\\";
  EXPECT_EQ(driver::Answer(L"インストールフォルダ作成確認", IDYES, copy.id),
            L"フォルダ\"" + Wide(folder) + L"\"を作成します。よろしいですか？");
  ASSERT_TRUE(WaitForButtons("011")) << DescribeScreen();
  EXPECT_EQ(EntryValue("InstallLocation"), folder);

  Click(dialog, kRunGame);
  EXPECT_EQ(driver::Answer(L"実行確認", IDOK, copy.id), L"ゲームを起動します。");
  EXPECT_EQ(WaitForExit(copy), 0);
  dialog = 0;
  EXPECT_EQ(driver::Answer(L"浅葱の記憶", IDOK, 0), L"ゲーム（見本）が起動しました。") << DescribeScreen();
  EXPECT_TRUE(Exists(folder + "started.txt"));
  ASSERT_TRUE(DeleteFileA((folder + "started.txt").c_str()));

  UninstallFromTheList(true);
  EXPECT_FALSE(Exists(folder));
  EXPECT_EQ(EntryValue("DisplayName"), "<no key>");
}

}  // namespace
