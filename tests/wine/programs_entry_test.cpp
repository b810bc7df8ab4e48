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

#include <map>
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
  for (std::string line : FileLines(folder + "instlog.txt")) {
    if (!line.empty() && line[0] == '!') line.erase(0, 1);  // a file of the uninstaller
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
  void UninstallFromTheList(bool succeeds, const std::string& standing = "") {
    Process started = RunFromTheList();
    ASSERT_NE(started.handle, nullptr) << EntryValue("UninstallString");
    EXPECT_EQ(WaitForExit(started), 0);
    Close(started);
    EXPECT_EQ(driver::Answer(L"アンインストールの確認", IDYES, 0), L"浅葱の記憶をアンインストールします。よろしいですか？")
        << DescribeScreen();
    if (succeeds) {
      EXPECT_EQ(driver::Answer(L"アンインストール完了確認", IDOK, 0), L"アンインストールしました。") << DescribeScreen();
    } else {
      EXPECT_EQ(driver::Answer(L"アンインストール失敗", IDNO, 0), FailureQuestion(standing)) << DescribeScreen();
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
  // The list's uninstaller runs in the temp folder, where anyone may put a picture.
  const std::string picture = ReadFileBytes("D:\\installer.bmp");
  ASSERT_TRUE(WriteFileBytes("C:\\windows\\temp\\installer.bmp", "BM another program's picture"));
  UninstallFromTheList(false, held);
  EXPECT_TRUE(Exists(held));
  EXPECT_EQ(EntryValue("DisplayName"), "浅葱の記憶");
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), kFolder);
  // The uninstaller made again has the installation's own picture.
  EXPECT_TRUE(Exists(std::string(kFolder) + "uninst\\installer.exe"));
  EXPECT_EQ(ReadFileBytes(std::string(kFolder) + "uninst\\installer.bmp"), picture);

  TerminateProcess(holder.handle, 0);
  EXPECT_EQ(WaitForExit(holder), 0);
  Close(holder);
  UninstallFromTheList(true);
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_EQ(EntryValue("DisplayName"), "<no key>");
}

// Every entry of the list that names an installation folder: folder -> key name.
std::map<std::string, std::string> EntriesByFolder() {
  std::map<std::string, std::string> entries;
  HKEY list;
  if (RegOpenKeyExA(EntryRoot(), "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0, KEY_READ, &list) !=
      ERROR_SUCCESS)
    return entries;
  char name[256];
  for (DWORD i = 0; RegEnumKeyA(list, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    HKEY key;
    if (RegOpenKeyExA(list, name, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    char location[MAX_PATH];
    DWORD size = sizeof location, type = 0;
    if (RegQueryValueExA(key, "InstallLocation", 0, &type, (BYTE*)location, &size) == ERROR_SUCCESS && type == REG_SZ)
      entries[std::string(location)] = name;
    RegCloseKey(key);
  }
  RegCloseKey(list);
  return entries;
}

std::string ValueOfEntry(const std::string& keyName, const char* value) {
  HKEY key;
  std::string path = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + keyName;
  if (RegOpenKeyExA(EntryRoot(), path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char data[1024];
  DWORD size = sizeof data, type = 0;
  LONG result = RegQueryValueExA(key, value, 0, &type, (BYTE*)data, &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_SZ ? std::string(data) : "<no value>";
}

// Two games whose "<bland>_<title>" coincide, installed side by side: each
// has an entry of its own (the first today's key), and uninstalling either
// through its entry leaves the other's, which then uninstalls its game.
TEST_F(ProgramsEntryUnderWine, TwoGamesWhoseKeyNamesCoincideEachKeepAnEntryThatWorks) {
  struct Game {
    const char* caption;
    const char* title;
    const char* bland;
    std::string folder;
  };
  const Game games[] = {{"記憶A", "Kioku", "Hoshiyomi_Asagi", "C:\\Games\\Kioku\\"},
                        {"記憶B", "Asagi_Kioku", "Hoshiyomi", "C:\\Games\\Asagi_Kioku\\"}};
  auto installTxt = [](const Game& g) {
    return std::string("caption \"") + g.caption + "\"\r\nmaker \"星詠みソフト\"\r\ntitle \"" + g.title +
           "\"\r\nbland \"" + g.bland + "\"\r\n";
  };
  for (int firstGone : {1, 0}) {
    SCOPED_TRACE(firstGone ? "the second installed goes first" : "the first installed goes first");
    for (const Game& g : games) {
      ASSERT_TRUE(WriteFileBytes("D:\\install.txt", installTxt(g)));
      OpenMainDialog(Wide(g.caption));
      StartInstall(L"C:\\Games\\", kMinimalOption, Wide(g.caption));
      std::wstring shown = driver::Answer(L"インストールフォルダ作成確認", IDYES, copy.id);
      EXPECT_EQ(shown, L"フォルダ\"" + Wide(g.folder) + L"\"を作成します。よろしいですか？");
      ASSERT_TRUE(WaitForButtons("011")) << DescribeScreen();
      CloseMainDialog();
    }
    auto entries = EntriesByFolder();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[games[0].folder], "Hoshiyomi_Asagi_Kioku") << "the first keeps today's key";
    EXPECT_EQ(entries[games[1].folder].compare(0, 22, "Hoshiyomi_Asagi_Kioku_"), 0) << entries[games[1].folder];

    for (int n : {firstGone, 1 - firstGone}) {
      const Game& g = games[n];
      std::string command = ValueOfEntry(EntriesByFolder()[g.folder], "UninstallString");
      EXPECT_EQ(command, "\"" + g.folder + "uninst\\installer.exe\" /uninstall");
      std::wstring line = Wide(command);
      STARTUPINFOW startup;
      memset(&startup, 0, sizeof startup);
      startup.cb = sizeof startup;
      PROCESS_INFORMATION info;
      ASSERT_TRUE(CreateProcessW(0, &line[0], 0, 0, FALSE, 0, 0, L"C:\\", &startup, &info));
      CloseHandle(info.hThread);
      Process started;
      started.handle = info.hProcess;
      started.id = info.dwProcessId;
      EXPECT_EQ(WaitForExit(started), 0);
      Close(started);
      EXPECT_EQ(driver::Answer(L"アンインストールの確認", IDYES, 0),
                Wide(g.caption) + L"をアンインストールします。よろしいですか？")
          << DescribeScreen();
      EXPECT_EQ(driver::Answer(L"アンインストール完了確認", IDOK, 0), L"アンインストールしました。") << DescribeScreen();
      WaitUntil([&] { return !Exists(g.folder); });
      EXPECT_FALSE(Exists(g.folder));
      const Game& other = games[1 - n];
      EXPECT_EQ(EntriesByFolder().count(other.folder), Exists(other.folder) ? 1u : 0u);
    }
    EXPECT_TRUE(EntriesByFolder().empty());
  }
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
  EXPECT_EQ(ImagePathOf(copy), Wide(std::string(temp) + "dexoinst-1.exe"));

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

// The record gone (a cleaner tool) or not to be read: the uninstaller
// beside the game works from its own log, whose Start menu is this user's.
TEST_F(ProgramsEntryUnderWine, ARecordDeletedOrUnreadableStillLetsTheEntryRemoveEverything) {
  const struct {
    const char* what;
    void (*fault)();
  } cases[] = {
      {"the record deleted", [] { ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kRecordKey), ERROR_SUCCESS); }},
      {"a gamedir that does not fit the uninstall's buffer",
       [] {
         HKEY key;
         ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRecordKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
         const std::string overlong(300, 'a');
         RegSetValueExA(key, "gamedir", 0, REG_SZ, (const BYTE*)overlong.c_str(), (DWORD)overlong.size() + 1);
         RegCloseKey(key);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenMainDialog();
    Install(L"C:\\Games\\");
    CloseMainDialog();
    c.fault();
    UninstallFromTheList(true);
    EXPECT_FALSE(Exists(kFolder));
    EXPECT_FALSE(Exists(makerMenu));
    EXPECT_EQ(EntryValue("DisplayName"), "<no key>");
  }
}

// A record key the user may not write: the installation stands without a
// record, says so, and its entry removes it.
TEST_F(ProgramsEntryUnderWine, ARecordKeyTheUserMayNotWriteLeavesAnInstallationTheEntryRemoves) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kRecordKey, 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0), ERROR_SUCCESS);
  // Everyone may read the key, nobody write it.
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  BYTE aclBytes[256];
  PACL acl = (PACL)aclBytes;
  InitializeAcl(acl, sizeof aclBytes, ACL_REVISION);
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = 0;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ | DELETE | WRITE_DAC, everyone);
  SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
  LONG set = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
  RegCloseKey(key);
  HKEY probe;
  bool denied = set == ERROR_SUCCESS &&
                RegOpenKeyExA(HKEY_CURRENT_USER, kRecordKey, 0, KEY_SET_VALUE, &probe) != ERROR_SUCCESS;
  if (!denied) {
    if (set == ERROR_SUCCESS) RegCloseKey(probe);
    FreeSid(everyone);
    GTEST_SKIP() << ((GetVersion() & 0x80000000u) ? "Windows 98 and ME have no access lists on keys"
                                                   : "this Wine grants a key's writes whatever its access list says")
                 << " (RegSetKeySecurity " << set << "): the record deleted and the record unreadable stand for it";
  }
  OpenMainDialog();
  StartInstall(L"C:\\Games\\");
  Answer(L"インストールフォルダ作成確認", L"フォルダ\"C:\\Games\\AsagiNoKioku\\\"を作成します。よろしいですか？", IDYES);
  EXPECT_NE(driver::Answer(L"インストールエラー", IDOK, copy.id), L"<no box>");
  CloseMainDialog();
  EXPECT_EQ(EntryValue("DisplayName"), "浅葱の記憶");
  UninstallFromTheList(true);
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_FALSE(Exists(makerMenu));
  EXPECT_EQ(EntryValue("DisplayName"), "<no key>");
  FreeSid(everyone);
}

// The game folder deleted by hand, or only its log: what stands outside the
// folder goes, through the disc's Uninstall or the entry, and nothing else.
TEST_F(ProgramsEntryUnderWine, WithTheLogGoneTheDiscAndTheEntryRemoveWhatStandsOutsideTheFolder) {
  for (bool wholeFolder : {true, false}) {
    SCOPED_TRACE(wholeFolder ? "the game folder deleted, the disc's Uninstall" : "the log deleted, the entry");
    ASSERT_TRUE(CreateDirectoryA("C:\\Games", 0) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(RemoveDirectoryA("C:\\Games"));  // Start makes it, for the installation
    OpenMainDialog();
    Install(L"C:\\Games\\");
    ASSERT_TRUE(Exists(makerMenu + "\\浅葱の記憶\\AsagiNoKioku.lnk"));
    if (wholeFolder) {
      ASSERT_EQ(system("rmdir /s /q C:\\Games\\AsagiNoKioku"), 0);
      ASSERT_FALSE(Exists(kFolder));
      UninstallDone();
      CloseMainDialog();
    } else {
      CloseMainDialog();
      ASSERT_TRUE(DeleteFileA((std::string(kFolder) + "instlog.txt").c_str()));
      UninstallFromTheList(true);
      // The game's files, which only the log named, stay: nothing names them now.
      EXPECT_TRUE(Exists(std::string(kFolder) + "asagi.exe"));
      ASSERT_EQ(system("rmdir /s /q C:\\Games"), 0);
    }
    EXPECT_FALSE(Exists(makerMenu));
    EXPECT_TRUE(Exists(programs));
    EXPECT_FALSE(Exists("C:\\Games"));
    EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");
    EXPECT_EQ(EntryValue("DisplayName"), "<no key>");
  }
}

}  // namespace
