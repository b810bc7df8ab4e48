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

const char kFolder[] = "C:\\Games\\AsagiNoKioku\\";
const char kLog[] = "C:\\Games\\AsagiNoKioku\\instlog.txt";

struct UninstallUnderWine : UninstallSession {
  std::string programs = RegistryValue(kShellFolders, "Programs");
  std::string makerMenu = programs + "\\星詠みソフト";
  std::string menu = makerMenu + "\\浅葱の記憶";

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
  // the uninstaller beside the game went with the rest and is put back, so
  // that the installed-programs entry can finish the job.
  const std::string uninstaller = std::string(kFolder) + "uninst\\";
  EXPECT_EQ(ReadFileBytes(kLog), std::string(":") + kFolder + "\r\n:C:\\Games\\\r\n" + held +
                                     "\r\n>浅葱の記憶\r\n?software\\Hoshiyomi\\AsagiNoKioku\r\n:" + uninstaller +
                                     "\r\n" + uninstaller + "installer.exe\r\n" + uninstaller + "install.txt\r\n" +
                                     uninstaller + "installer.bmp\r\n");
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), kFolder);

  // The other program ends; a second uninstall finishes the job.
  TerminateProcess(holder.handle, 0);
  EXPECT_EQ(WaitForExit(holder), 0);
  Close(holder);
  UninstallDone();
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");
}

TEST_F(UninstallUnderWine, AnInstallationKilledDuringACopyIsRemovedByTheNextOnesUninstall) {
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
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, copy.id);
  ASSERT_NE(process, nullptr);
  TerminateProcess(process, 9);
  CloseHandle(process);
  EXPECT_EQ(WaitForExit(copy), 9);
  ASSERT_GT(size, 0u);
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA(partial.c_str(), GetFileExInfoStandard, &data));
  ASSERT_LT(data.nFileSizeLow, kBig) << "the copy was not caught half done";
  const std::string earlier = ReadFileBytes(kLog);
  EXPECT_NE(earlier.find(partial + "\r\n"), std::string::npos) << earlier;
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");

  // Without the large file, installed again into the same folder.
  ASSERT_TRUE(DeleteFileA("D:\\game\\big.dat"));
  OpenMainDialog();
  ASSERT_EQ(Buttons(), "100");
  Install(L"C:\\Games\\", true);
  EXPECT_EQ(ReadFileBytes(kLog).compare(0, earlier.size(), earlier), 0) << "the earlier lines come first";
  UninstallDone();
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_FALSE(Exists(makerMenu));
}

}  // namespace
