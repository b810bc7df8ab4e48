// The real installer under Wine onto a small drive E: (with_small_drive.sh
// mounts it) that fills up while the install log grows: the game's files
// are empty, so only the log needs room. Once room is made, an installation
// into the same folder and its uninstall leave the drive as it was.
#include <gtest/gtest.h>
#include <stdio.h>
#include <windows.h>

#include <string>

#include "uninstall_session.h"
#include "windows_driver.h"

using namespace driver;
using namespace session;

namespace {

const char kFolder[] = "E:\\AsagiNoKioku\\";

// Writes filler until the drive takes no more; false when it never filled.
bool FillDrive(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, 0, CREATE_ALWAYS, 0, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string chunk(64 << 10, 'x');
  bool full = false;
  for (DWORD size = (DWORD)chunk.size(); size >= 512 && !full;) {
    DWORD written = 0;
    if (!WriteFile(file, chunk.data(), size, &written, 0) || written < size) {
      if (size == 512) full = true;
      size /= 2;
    }
  }
  CloseHandle(file);
  return full;
}

int EntriesOf(const char* pattern) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  int entries = 0;
  if (search != INVALID_HANDLE_VALUE) {
    do entries += found.cFileName[0] != '.';
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
  return entries;
}

struct LogOnAFullDriveUnderWine : UninstallSession {};

TEST_F(LogOnAFullDriveUnderWine, AReinstallAfterTheLogRanOutOfRoomUninstallsToNothing) {
  ULARGE_INTEGER available, total;
  if (!GetDiskFreeSpaceExA("E:\\", &available, &total, 0) || total.QuadPart > (64u << 20))
    GTEST_SKIP() << "no small drive E: (with_small_drive.sh could not mount one)";
  // Empty files only: a tmpfs gives them no page, the log's lines need pages.
  for (const char* f : {"D:\\game\\scenario.txt", "D:\\game\\scene.txt", "D:\\game\\voice.dat"})
    ASSERT_TRUE(DeleteFileA(f)) << f;
  ASSERT_TRUE(WriteFileBytes("D:\\game\\asagi.exe", ""));
  // 60 lines of 100 bytes: more than the page of room left below.
  for (int i = 0; i < 60; ++i) {
    char name[120];
    snprintf(name, sizeof name, "D:\\game\\an_empty_file_with_a_name_long_enough_to_fill_the_logs_page_soon_%03d.dat", i);
    ASSERT_TRUE(WriteFileBytes(name, ""));
  }
  // One page of room left: the log's first lines fit, a later one does not.
  ASSERT_TRUE(WriteFileBytes("E:\\gap.bin", std::string(4096, 'g')));
  ASSERT_TRUE(FillDrive("E:\\filler.bin"));
  ASSERT_TRUE(DeleteFileA("E:\\gap.bin"));

  OpenMainDialog();
  StartInstall(L"E:\\");
  Answer(L"インストールフォルダ作成確認", L"フォルダ\"E:\\AsagiNoKioku\\\"を作成します。よろしいですか？", IDYES);
  Answer(L"エラー", L"ファイルが書き込めません。空き容量が足りません。", IDOK);
  EXPECT_EQ(WaitForExit(copy), 0);
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");

  // Room made, the same folder again.
  ASSERT_TRUE(DeleteFileA("E:\\filler.bin"));
  OpenMainDialog();
  ASSERT_EQ(Buttons(), "100");
  Install(L"E:\\", Exists(kFolder));
  EXPECT_EQ(EntriesOf("E:\\AsagiNoKioku\\*"), 63);  // the game's files, the log and the uninstaller's folder
  UninstallDone();
  EXPECT_EQ(EntriesOf("E:\\*"), 0) << "the drive holds what the installation made";
}

}  // namespace
