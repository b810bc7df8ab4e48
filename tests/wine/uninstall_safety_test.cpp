// The real installer under Wine: the uninstall deletes only what the
// installation made, says so when a file stands, and leaves no empty folder;
// an installation killed during a copy is removed whole by a later one's
// uninstall.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "uninstall_session.h"
#include "windows_driver.h"

using namespace driver;
using namespace session;

namespace {

// The trailing backslash matters: file names are appended to it directly, and the record's
// "gamedir" is compared with it as a whole string.
const char kFolder[] = "C:\\Games\\AsagiNoKioku\\";
const char kLog[] = "C:\\Games\\AsagiNoKioku\\instlog.txt";

struct UninstallUnderWine : UninstallSession {
  // Initialised in declaration order, each path built from the one before, so the three must keep
  // this order.
  std::string programs = RegistryValue(kShellFolders, "Programs");
  std::string makerMenu = programs + "\\星詠みソフト";
  std::string menu = makerMenu + "\\浅葱の記憶";

  // True only when files, shortcut and registry record are all present, so it also shows that a
  // refused uninstall has touched none of them.
  bool AllInstalled() {
    for (const char* f : {"asagi.exe", "scenario.txt", "voice.dat", "instlog.txt"})
      if (!Exists(std::string(kFolder) + f)) return false;
    return Exists(menu + "\\AsagiNoKioku.lnk") && RegistryValue(kRecordKey, "gamedir") == kFolder;
  }
};

TEST_F(UninstallUnderWine, NothingOfTheInstallationStaysButAFileTheUserMade) {
  OpenMainDialog();
  Install(L"C:\\Games\\");
  ASSERT_TRUE(AllInstalled());
  UninstallDone();
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_FALSE(Exists(makerMenu));
  EXPECT_FALSE(Exists("C:\\Games"));  // made by the installation's Start, and logged
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");

  // A save file of the user's, two folders down: its folder chain stays.
  Install(L"C:\\Games\\");
  ASSERT_TRUE(CreateDirectoryA("C:\\Games\\AsagiNoKioku\\save", 0));
  ASSERT_TRUE(CreateDirectoryA("C:\\Games\\AsagiNoKioku\\save\\slot1", 0));
  ASSERT_TRUE(CreateDirectoryA("C:\\Games\\AsagiNoKioku\\empty", 0));
  ASSERT_TRUE(WriteFileBytes("C:\\Games\\AsagiNoKioku\\save\\slot1\\data.sav", "mine"));
  UninstallDone();
  EXPECT_EQ(ReadFileBytes("C:\\Games\\AsagiNoKioku\\save\\slot1\\data.sav"), "mine");
  for (const char* gone : {"asagi.exe", "scenario.txt", "voice.dat", "instlog.txt", "empty"})
    EXPECT_FALSE(Exists(std::string(kFolder) + gone)) << gone;
  EXPECT_FALSE(Exists(makerMenu));
}

TEST_F(UninstallUnderWine, ALogLineOutsideTheInstallationRefusesTheWholeLog) {
  ASSERT_TRUE(WriteFileBytes("C:\\victim.txt", "the user's"));
  ASSERT_TRUE(WriteFileBytes("D:\\victim.txt", "the current folder's"));
  OpenMainDialog();
  Install(L"C:\\Games\\");
  const std::string log = ReadFileBytes(kLog);
  for (const char* line : {"C:\\victim.txt", "victim.txt", "C:\\Games\\AsagiNoKioku\\..\\..\\victim.txt"}) {
    SCOPED_TRACE(line);
    // Built from the untouched log each time, so every round tests one bad line alone.
    ASSERT_TRUE(WriteFileBytes(kLog, log + line + "\r\n"));
    UninstallRefused();
    EXPECT_EQ(ReadFileBytes("C:\\victim.txt"), "the user's");
    EXPECT_EQ(ReadFileBytes("D:\\victim.txt"), "the current folder's");
    EXPECT_TRUE(AllInstalled());
  }
}

TEST_F(UninstallUnderWine, AnEmptyGameFolderReadsNoLogFromTheCurrentFolder) {
  // The installer's current folder is the disc's root.
  ASSERT_TRUE(WriteFileBytes("C:\\victim.txt", "the user's"));
  // Bait: if the log were looked up by its bare name, this one would be found and its line would
  // delete the user's file.
  ASSERT_TRUE(WriteFileBytes("D:\\instlog.txt", "C:\\victim.txt\r\n"));
  ASSERT_TRUE(WriteRecord(kRecordKey, "", "C:\\victim.exe"));
  OpenMainDialog();
  ASSERT_EQ(Buttons(), "011");
  UninstallRefused();
  EXPECT_EQ(ReadFileBytes("C:\\victim.txt"), "the user's");
  EXPECT_EQ(ReadFileBytes("D:\\instlog.txt"), "C:\\victim.txt\r\n");
}

TEST_F(UninstallUnderWine, AFileInUseFailsTheUninstallUntilItIsClosed) {
  OpenMainDialog();
  Install(L"C:\\Games\\");
  const std::string held = std::string(kFolder) + "voice.dat";
  const std::string readOnly = std::string(kFolder) + "scenario.txt";
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  Process holder = HoldFile(DEXO_HOLD_FILE_EXE, held);
  ASSERT_NE(holder.handle, nullptr);

  ConfirmUninstall();
  UninstallFailed(held);
  EXPECT_TRUE(Exists(held));
  EXPECT_FALSE(Exists(readOnly));
  EXPECT_FALSE(Exists(std::string(kFolder) + "asagi.exe"));
  EXPECT_FALSE(Exists(makerMenu));
  // The folders Start made still stand around the file, and stay logged;
  // the uninstaller beside the game, whose files go only after all else,
  // stays, so that the installed-programs entry can finish the job.
  const std::string uninstaller = std::string(kFolder) + "uninst\\";
  EXPECT_EQ(ReadFileBytes(kLog), std::string("{\r\n^") + kFolder + "\r\n^C:\\Games\\\r\n:" + uninstaller + "\r\n!" +
                                     uninstaller + "installer.bmp\r\n" + held + "\r\n!" + uninstaller +
                                     "installer.exe\r\n!" + uninstaller + "install.txt\r\n>浅葱の記憶\r\n"
                                     "?software\\Hoshiyomi\\AsagiNoKioku\r\n}\r\n");
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), kFolder);

  // The other program ends; a second uninstall finishes the job.
  TerminateProcess(holder.handle, 0);
  EXPECT_EQ(WaitForExit(holder), 0);
  Close(holder);
  UninstallDone();
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");
}

// The installer killed in the middle of a copy, as a crash or the task
// manager would: what it leaves, with the run's mark still in the record key.
struct KilledDuringACopy : UninstallUnderWine {
  std::string earlier;  // the log the kill left
  void SetUp() override {
    UninstallUnderWine::SetUp();
    // A large file, so that the copy is caught half done.
    const DWORD kBig = 256u << 20;
    HANDLE big = CreateFileA("D:\\game\\big.dat", GENERIC_WRITE, 0, 0, CREATE_ALWAYS, 0, 0);
    ASSERT_NE(big, INVALID_HANDLE_VALUE);
    SetFilePointer(big, kBig, 0, FILE_BEGIN);
    SetEndOfFile(big);
    CloseHandle(big);

    OpenMainDialog();
    StartInstall(L"C:\\Games\\");
    Answer(L"インストールフォルダ作成確認", L"フォルダ\"C:\\Games\\AsagiNoKioku\\\"を作成します。よろしいですか？", IDYES);
    const std::string partial = std::string(kFolder) + "big.dat";
    DWORD size = 0;
    for (int i = 0; i < 20000; ++i) {
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (GetFileAttributesExA(partial.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 0) {
        size = data.nFileSizeLow;
        break;
      }
      Sleep(1);
    }
    ASSERT_NO_FATAL_FAILURE(KillTheCopy());
    ASSERT_GT(size, 0u);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(partial.c_str(), GetFileExInfoStandard, &data));
    ASSERT_LT(data.nFileSizeLow, kBig) << "the copy was not caught half done";
    earlier = ReadFileBytes(kLog);
    EXPECT_NE(earlier.find(partial + "\r\n"), std::string::npos) << earlier;
    EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no value>");
    EXPECT_EQ(RegistryValue(kRecordKey, "instrun"), kFolder);
    ASSERT_TRUE(DeleteFileA("D:\\game\\big.dat"));
  }
};

TEST_F(KilledDuringACopy, TheNextStartTakesTheRunBack) {
  OpenMainDialogAfterTheQuestion(L"C:\\Games\\AsagiNoKioku\\", IDYES);
  EXPECT_EQ(Buttons(), "100");
  EXPECT_FALSE(Exists("C:\\Games"));  // Start made it for the run
  EXPECT_FALSE(Exists(makerMenu));
  EXPECT_EQ(RegistryValue(kRecordKey, "instrun"), "<no key>");
  // Asked once: the next start asks nothing.
  CloseMainDialog();
  OpenMainDialog();
  EXPECT_EQ(Buttons(), "100");
}

TEST_F(KilledDuringACopy, KeptWhenTheUserSaysNoItIsRemovedByTheNextInstallationsUninstall) {
  OpenMainDialogAfterTheQuestion(L"C:\\Games\\AsagiNoKioku\\", IDNO);
  ASSERT_EQ(Buttons(), "100");
  Install(L"C:\\Games\\", true);
  EXPECT_EQ(ReadFileBytes(kLog).compare(0, earlier.size(), earlier), 0) << "the earlier lines come first";
  UninstallDone();
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_FALSE(Exists(makerMenu));
}

// A game file held and another game of the maker in the maker's Start-menu
// folder: the first uninstall fails, the second finishes.
TEST_F(UninstallUnderWine, APartialUninstallBesideAnotherGameOfTheMakerIsFinishedByTheNext) {
  OpenMainDialog();
  Install(L"C:\\Games\\");
  const std::string other = makerMenu + "\\月詠み";
  ASSERT_TRUE(CreateDirectoryA(other.c_str(), 0));
  ASSERT_TRUE(WriteFileBytes(other + "\\Tsukiyomi.lnk", "another game's"));
  const std::string held = std::string(kFolder) + "voice.dat";
  Process holder = HoldFile(DEXO_HOLD_FILE_EXE, held);
  ASSERT_NE(holder.handle, nullptr);
  ConfirmUninstall();
  UninstallFailed(held);
  EXPECT_FALSE(Exists(menu));
  TerminateProcess(holder.handle, 0);
  EXPECT_EQ(WaitForExit(holder), 0);
  Close(holder);
  UninstallDone();
  EXPECT_FALSE(Exists("C:\\Games"));
  EXPECT_EQ(ReadFileBytes(other + "\\Tsukiyomi.lnk"), "another game's");
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");
}

// The log opened in an editor and saved again as UTF-8, as Notepad does today.
TEST_F(UninstallUnderWine, ALogSavedAgainAsUtf8Uninstalls) {
  for (bool bom : {true, false}) {
    SCOPED_TRACE(bom ? "with a byte-order mark" : "without");
    OpenMainDialog();
    Install(L"C:\\Games\\");
    const std::string log = ReadFileBytes(kLog);
    std::wstring wide(log.size(), L'\0');
    wide.resize(MultiByteToWideChar(932, 0, log.data(), (int)log.size(), &wide[0], (int)wide.size()));
    std::string utf8(wide.size() * 3, '\0');
    utf8.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), &utf8[0], (int)utf8.size(), 0, 0));
    ASSERT_NE(utf8, log) << "the log holds Shift-JIS beyond ASCII";
    ASSERT_TRUE(WriteFileBytes(kLog, (bom ? "\xEF\xBB\xBF" : "") + utf8));
    UninstallDone();
    EXPECT_FALSE(Exists("C:\\Games"));
    EXPECT_FALSE(Exists(makerMenu));
    CloseMainDialog();
  }
}

}  // namespace
