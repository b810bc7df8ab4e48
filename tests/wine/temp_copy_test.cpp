// The copy in the temp folder must be the disc's program: what another user
// left there is not started nor touched, and two copies started at once give
// one main dialog. The real installer under Wine, driven from outside.
#include <gtest/gtest.h>
#include <stdio.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer_session.h"
#include "windows_driver.h"

using namespace driver;

namespace {

const char kCopy[] = "C:\\windows\\temp\\installer.exe";

struct TempCopy : ::testing::Test {
  void SetUp() override {
    for (const char* name : {"install.txt", "installer.bmp"}) {
      std::string from = WindowsPath(std::string(DEXO_SAMPLE_DIR) + "/disc1/" + name);
      ASSERT_TRUE(CopyFileA(from.c_str(), (std::string("D:\\") + name).c_str(), FALSE)) << name;
    }
    ASSERT_TRUE(CopyFileA(WindowsPath(DEXO_INSTALLER_EXE).c_str(), "D:\\installer.exe", FALSE));
    CreateDirectoryA("C:\\windows\\temp", 0);
  }
};

// The names in C:\windows\temp, sorted.
std::vector<std::string> TempFolder() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA("C:\\windows\\temp\\*", &found);
  if (search != INVALID_HANDLE_VALUE) {
    do
      if (found.cFileName[0] != '.') names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Gives the file an owner of another user's SID; false where Wine keeps none.
bool OwnedByAnotherUser(const char* path) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID other = 0;
  if (!AllocateAndInitializeSid(&nt, 5, 21, 1111, 2222, 3333, 1001, 0, 0, 0, &other)) return false;
  SECURITY_DESCRIPTOR descriptor;
  bool set = InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorOwner(&descriptor, other, FALSE) &&
             SetFileSecurityA(path, OWNER_SECURITY_INFORMATION, &descriptor);
  static DWORD readBack[1024];
  DWORD needed = 0;
  PSID owner = 0;
  BOOL defaulted = FALSE;
  set = set && GetFileSecurityA(path, OWNER_SECURITY_INFORMATION, readBack, sizeof readBack, &needed) &&
        GetSecurityDescriptorOwner(readBack, &owner, &defaulted) && owner && EqualSid(owner, other);
  FreeSid(other);
  return set;
}

// Files of another user under today's name and the copies' own names (one
// this user may delete, a read-only one, one held open so that it can be
// neither replaced nor deleted): none is started, written or deleted; the
// copy takes the next free name, and what it leaves is gone at the next start.
TEST_F(TempCopy, AnotherUsersFilesUnderTheCopysNamesAreNeitherStartedNorTouched) {
  const std::string game = WindowsPath(DEXO_GAME_EXE);
  ASSERT_TRUE(CopyFileA(game.c_str(), kCopy, FALSE));
  ASSERT_TRUE(CopyFileA(game.c_str(), "C:\\windows\\temp\\dexoinst-1.exe", FALSE));
  ASSERT_TRUE(SetFileAttributesA("C:\\windows\\temp\\dexoinst-1.exe", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CopyFileA(game.c_str(), "C:\\windows\\temp\\dexoinst-2.exe", FALSE));
  HANDLE held = CreateFileA("C:\\windows\\temp\\dexoinst-2.exe", GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, 0, 0);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // One this user may delete, of another owner: where Wine keeps no other
  // owner, only the native tests show it is left alone.
  ASSERT_TRUE(CopyFileA(game.c_str(), "C:\\windows\\temp\\dexoinst-3.exe", FALSE));
  const bool othersOwn = OwnedByAnotherUser("C:\\windows\\temp\\dexoinst-3.exe");
  if (!othersOwn) {
    ASSERT_TRUE(DeleteFileA("C:\\windows\\temp\\dexoinst-3.exe"));
    printf("this Wine keeps no other owner of a file: that case is left to the native tests\n");
  }
  const std::string copyName = othersOwn ? "dexoinst-4.exe" : "dexoinst-3.exe";
  const std::vector<std::string> planted = TempFolder();
  const std::string gameBytes = ReadFileBytes(game);

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "second run");
    Process disc = Start(L"D:\\installer.exe", L"D:\\installer.exe", L"D:\\");
    EXPECT_EQ(WaitForExit(disc), 0);
    Close(disc);
    HWND dialog = WaitForWindow(kCaption);
    ASSERT_NE(dialog, nullptr) << DescribeScreen();
    Process copy = OfWindow(dialog);
    EXPECT_EQ(ImagePathOf(copy), L"C:\\windows\\temp\\" + Wide(copyName));
    driver::Close(dialog);
    EXPECT_EQ(WaitForExit(copy), 0);
    Close(copy);
    // Its own copy stays until the next start: a program cannot delete its own file.
    std::vector<std::string> after = planted;
    after.push_back(copyName);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(TempFolder(), after);
  }
  for (const char* f : {kCopy, "C:\\windows\\temp\\dexoinst-1.exe", "C:\\windows\\temp\\dexoinst-2.exe"})
    EXPECT_EQ(ReadFileBytes(f), gameBytes) << f;
  if (othersOwn) EXPECT_EQ(ReadFileBytes("C:\\windows\\temp\\dexoinst-3.exe"), gameBytes);
  CloseHandle(held);
  // The stand-in would have noted its start beside itself and shown its box.
  EXPECT_FALSE(Exists("C:\\windows\\temp\\started.txt"));
}

TEST_F(TempCopy, TwoCopiesStartedAtTheSameInstantOpenOneMainDialog) {
  Process a = StartSuspended(L"D:\\installer.exe", L"D:\\installer.exe D:\\installer.exe", L"D:\\");
  Process b = StartSuspended(L"D:\\installer.exe", L"D:\\installer.exe D:\\installer.exe", L"D:\\");
  ASSERT_NE(a.handle, nullptr);
  ASSERT_NE(b.handle, nullptr);
  Resume(a);
  Resume(b);

  HWND box = WaitForWindow(L"起動エラー");
  ASSERT_NE(box, nullptr) << DescribeScreen();
  EXPECT_EQ(MessageBoxText(box), L"同時に二つ実行しないでください");
  HWND dialog = WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr) << DescribeScreen();
  Process refused = OfWindow(box), running = OfWindow(dialog);
  EXPECT_NE(refused.id, running.id);
  EXPECT_EQ(CountWindows(a.id, kCaption) + CountWindows(b.id, kCaption), 1);
  Click(box, IDOK);
  EXPECT_EQ(WaitForExit(refused), 0);
  EXPECT_TRUE(IsWindow(dialog));
  driver::Close(dialog);
  EXPECT_EQ(WaitForExit(running), 0);
  for (Process* p : {&a, &b, &refused, &running}) Close(*p);
}

// The copy runs from the temp folder, which every user may write, with the
// disc's folder as its current folder: a DLL planted in either is not loaded.
// Wine searches the system folder, which holds comctl32, before the current
// folder, so here only the DLL beside the copy is a real trial; the one in D:
// guards against a load by a path into the disc.
TEST_F(TempCopy, ADllPlantedBesideTheCopyOrInTheCurrentFolderIsNotLoaded) {
  // Wine takes its own DLLs before any file unless told otherwise: the test
  // runs with comctl32=n,b (see tests/wine/CMakeLists.txt).
  const std::string planted = WindowsPath(DEXO_PLANTED_DLL);
  for (const char* folder : {"C:\\windows\\temp\\", "D:\\"})
    ASSERT_TRUE(CopyFileA(planted.c_str(), (std::string(folder) + "comctl32.dll").c_str(), FALSE)) << folder;

  // A program that imports the controls ordinarily does load it here.
  ASSERT_TRUE(CopyFileA(WindowsPath(DEXO_IMPORTS_COMCTL32_EXE).c_str(), "C:\\windows\\temp\\probe.exe", FALSE));
  Process probe = Start(L"C:\\windows\\temp\\probe.exe", L"probe.exe", L"D:\\");
  WaitForExit(probe);
  Close(probe);
  if (!Exists("C:\\planted.txt"))
    GTEST_SKIP() << "this Wine loads no DLL planted beside a program (run without comctl32=n,b?)";
  DeleteFileA("C:\\planted.txt");

  Process disc = Start(L"D:\\installer.exe", L"D:\\installer.exe", L"D:\\");
  EXPECT_EQ(WaitForExit(disc), 0);
  Close(disc);
  HWND dialog = WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr) << DescribeScreen();
  Process copy = OfWindow(dialog);
  EXPECT_EQ(ReadFileBytes("C:\\planted.txt"), "<missing>");
  driver::Close(dialog);
  EXPECT_EQ(WaitForExit(copy), 0);
  Close(copy);
}

}  // namespace
