// The real installer under Wine onto a small drive E: that fills up during
// the copy (with_small_drive.sh mounts it). A first installation that the
// full drive breaks off leaves the drive as it was; once the user has made
// room it installs, and a later run into its folder that the drive breaks
// off leaves it as it was and uninstallable; its uninstall leaves the
// drive as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "uninstall_session.h"
#include "windows_driver.h"

using namespace driver;
using namespace session;

namespace {

const char kFolder[] = "E:\\AsagiNoKioku\\";
const char kLog[] = "E:\\AsagiNoKioku\\instlog.txt";

struct SmallDriveUnderWine : UninstallSession {};

// The names on E:\ but "." and "..".
std::vector<std::string> DriveEntries() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA("E:\\*", &found);
  if (search != INVALID_HANDLE_VALUE) {
    do
      if (found.cFileName[0] != '.') names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
  return names;
}

TEST_F(SmallDriveUnderWine, AFullDriveBreaksOffTheRunAndLeavesTheDriveAsItWas) {
  ULARGE_INTEGER available, total;
  if (!GetDiskFreeSpaceExA("E:\\", &available, &total, 0) || total.QuadPart > (64u << 20))
    GTEST_SKIP() << "no small drive E: (with_small_drive.sh could not mount one)";
  const std::string programs = RegistryValue(kShellFolders, "Programs");
  const std::string makerMenu = programs + "\\星詠みソフト";
  // The user's own file takes most of the drive; the game needs more than is left.
  ASSERT_TRUE(WriteFileBytes("E:\\filler.bin", std::string(5u << 20, 'x')));
  ASSERT_TRUE(WriteFileBytes("D:\\game\\big.dat", std::string(6u << 20, 'x')));

  OpenMainDialog();
  StartInstall(L"E:\\");
  Answer(L"インストールフォルダ作成確認", L"フォルダ\"E:\\AsagiNoKioku\\\"を作成します。よろしいですか？", IDYES);
  Answer(L"エラー", L"ファイルが書き込めません。空き容量が足りません。", IDOK);
  EXPECT_EQ(WaitForExit(copy), 0);
  EXPECT_EQ(DriveEntries(), std::vector<std::string>{"filler.bin"});
  EXPECT_FALSE(Exists(makerMenu));
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");

  // Room made: the installation goes through.
  ASSERT_TRUE(DeleteFileA("E:\\filler.bin"));
  OpenMainDialog();
  Install(L"E:\\");
  EXPECT_EQ(ReadFileBytes(std::string(kFolder) + "big.dat").size(), 6u << 20);

  // Its record gone, a run into the same folder with one more file than the
  // drive holds: the earlier installation stays as it was.
  CloseMainDialog();
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kRecordKey), ERROR_SUCCESS);
  const std::string log = ReadFileBytes(kLog);
  ASSERT_TRUE(WriteFileBytes("D:\\game\\extra.dat", std::string(3u << 20, 'e')));
  OpenMainDialog();
  StartInstall(L"E:\\");
  Answer(L"インストールフォルダ確認", L"フォルダ\"E:\\AsagiNoKioku\\\"にインストールします。よろしいですか？", IDYES);
  Answer(L"エラー", L"ファイルが書き込めません。空き容量が足りません。", IDOK);
  EXPECT_EQ(WaitForExit(copy), 0);
  EXPECT_EQ(ReadFileBytes(kLog), log);
  EXPECT_FALSE(Exists(std::string(kFolder) + "extra.dat"));
  for (const char* f : {"asagi.exe", "scenario.txt", "voice.dat", "big.dat"})
    EXPECT_TRUE(Exists(std::string(kFolder) + f)) << f;
  EXPECT_TRUE(Exists(makerMenu + "\\浅葱の記憶\\AsagiNoKioku.lnk"));
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");

  // Recorded again, it uninstalls to nothing.
  ASSERT_TRUE(WriteRecord(kRecordKey, kFolder, "E:\\AsagiNoKioku\\asagi.exe"));
  OpenMainDialog();
  UninstallDone();
  EXPECT_EQ(DriveEntries(), std::vector<std::string>{}) << "the drive holds what the installation made";
  EXPECT_FALSE(Exists(makerMenu));
}

}  // namespace
