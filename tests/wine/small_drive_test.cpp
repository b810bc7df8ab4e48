// The real installer under Wine onto a small drive E: that fills up during
// the copy (with_small_drive.sh mounts it). The partial file is logged, and
// once the user has made room, an installation into the same folder and its
// uninstall leave the drive as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "uninstall_session.h"
#include "windows_driver.h"

using namespace driver;
using namespace session;

namespace {

const char kFolder[] = "E:\\AsagiNoKioku\\";
const char kLog[] = "E:\\AsagiNoKioku\\instlog.txt";

struct SmallDriveUnderWine : UninstallSession {};

TEST_F(SmallDriveUnderWine, AFullDriveLeavesThePartialFileLoggedAndTheNextUninstallRemovesIt) {
  ULARGE_INTEGER available, total;
  if (!GetDiskFreeSpaceExA("E:\\", &available, &total, 0) || total.QuadPart > (64u << 20))
    GTEST_SKIP() << "no small drive E: (with_small_drive.sh could not mount one)";
  // The user's own file takes most of the drive; the game needs more than is left.
  ASSERT_TRUE(WriteFileBytes("E:\\filler.bin", std::string(5u << 20, 'x')));
  ASSERT_TRUE(WriteFileBytes("D:\\game\\big.dat", std::string(6u << 20, 'x')));

  OpenMainDialog();
  StartInstall(L"E:\\");
  Answer(L"インストールフォルダ作成確認", L"フォルダ\"E:\\AsagiNoKioku\\\"を作成します。よろしいですか？", IDYES);
  Answer(L"エラー", L"ファイルが書き込めません。空き容量が足りません。", IDOK);
  EXPECT_EQ(WaitForExit(copy), 0);
  const std::string partial = std::string(kFolder) + "big.dat";
  EXPECT_TRUE(Exists(partial));
  EXPECT_NE(ReadFileBytes(kLog).find(partial + "\r\n"), std::string::npos) << ReadFileBytes(kLog);

  // Room made, the same folder again: the earlier lines are kept.
  ASSERT_TRUE(DeleteFileA("E:\\filler.bin"));
  OpenMainDialog();
  Install(L"E:\\", true);
  EXPECT_EQ(ReadFileBytes(partial).size(), 6u << 20);
  UninstallDone();
  EXPECT_FALSE(Exists(kFolder));
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA("E:\\*", &found);
  int entries = 0;
  if (search != INVALID_HANDLE_VALUE) {
    do entries += found.cFileName[0] != '.';
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
  EXPECT_EQ(entries, 0) << "the drive holds what the installation made";
}

}  // namespace
