// The real installer.exe under Wine, started from a disc in D:\ and driven
// from outside.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "installer_session.h"
#include "windows_driver.h"

using namespace driver;

namespace {

const char kCopy[] = "C:\\windows\\temp\\installer.exe";

void CopyDiscFile(const char* name) {
  std::string from = WindowsPath(std::string(DEXO_SAMPLE_DISC) + "/" + name);
  ASSERT_TRUE(CopyFileA(from.c_str(), (std::string("D:\\") + name).c_str(), FALSE)) << name;
}

struct InstallerStartup : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(CopyFileA(WindowsPath(DEXO_INSTALLER_EXE).c_str(), "D:\\installer.exe", FALSE));
    CopyDiscFile("install.txt");
    CopyDiscFile("installer.bmp");
  }
  // The disc process as the user starts it: no argument, in the disc folder.
  int StartFromDisc() {
    Process disc = Start(L"D:\\installer.exe", L"D:\\installer.exe", L"D:\\");
    int code = WaitForExit(disc);
    Close(disc);
    return code;
  }
  // Answers the one message box the copy process shows; its text and the
  // copy's exit code.
  void ExpectBoxThenEnd(const wchar_t* title, const std::wstring& text) {
    HWND box = WaitForWindow(title);
    ASSERT_NE(box, nullptr);
    Process copy = OfWindow(box);
    EXPECT_EQ(MessageBoxText(box), text);
    Click(box, IDOK);
    EXPECT_EQ(WaitForExit(copy), 0);
    Close(copy);
  }
};

TEST_F(InstallerStartup, DiscProgramRelaunchesFromTheTempFolderWithItsOwnPath) {
  // What an earlier run of this user left under the copies' first name goes;
  // another program's installer.exe is not the copy's.
  CreateDirectoryA("C:\\windows\\temp", 0);
  ASSERT_TRUE(WriteFileBytes(kCopy, "old copy"));
  ASSERT_TRUE(SetFileAttributesA(kCopy, FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(WriteFileBytes("C:\\windows\\temp\\dexoinst-1.exe", "left by an earlier run"));

  EXPECT_EQ(StartFromDisc(), 0);
  HWND dialog = WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr);
  Process copy = OfWindow(dialog);
  const char kNewCopy[] = "C:\\windows\\temp\\dexoinst-1.exe";
  EXPECT_EQ(ImagePathOf(copy), L"C:\\windows\\temp\\dexoinst-1.exe");
  EXPECT_EQ(CommandLineOf(copy), L"\"C:\\windows\\temp\\dexoinst-1.exe\" D:\\installer.exe");
  EXPECT_EQ(ReadFileBytes(kNewCopy), ReadFileBytes("D:\\installer.exe"));
  DWORD attributes = GetFileAttributesA(kNewCopy);
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(ReadFileBytes(kCopy), "old copy");

  // A second start while the copy runs is refused by the disc process
  // itself, which leaves the running copy's file alone; the first one goes on.
  int exitCode = -1;
  EXPECT_EQ(StartFromDiscAndAnswer(L"起動エラー", &exitCode), L"同時に二つ実行しないでください");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(WaitForWindow(L"起動エラー", 0, 300), nullptr);  // no copy was started to refuse again
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(WaitForExit(copy, 200), -1);

  Close(dialog);
  EXPECT_EQ(WaitForExit(copy), 0);
  Close(copy);
  SetFileAttributesA(kCopy, FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(kCopy);
}

TEST_F(InstallerStartup, ControlFileErrorsEndWithTheErrorBoxAndExitCodeZero) {
  const struct {
    const char* installTxt;  // 0: no install.txt
    const wchar_t* message;
  } cases[] = {
      {0, L"install.txtが開けませんでした。"},
      {"caption word\r\n", L"文字列が来るべきところに文字列が来ませんでした。"},
      {"maker \"M\"\r\n", L"caption文が見つかりません。"},
  };
  for (const auto& c : cases) {
    DeleteFileA("D:\\install.txt");
    if (c.installTxt) {
      ASSERT_TRUE(WriteFileBytes("D:\\install.txt", c.installTxt));
    }
    EXPECT_EQ(StartFromDisc(), 0);
    ExpectBoxThenEnd(L"エラー", c.message);
    EXPECT_EQ(WaitForWindow(kCaption, 0, 100), nullptr);  // the dialog never showed
  }
}

TEST_F(InstallerStartup, OverlongArgumentIsRefusedWithAMessage) {
  std::wstring line = L"D:\\installer.exe " + std::wstring(300, L'a');
  Process p = Start(L"D:\\installer.exe", line, L"D:\\");
  ExpectBoxThenEnd(L"起動エラー", L"起動時に渡されたパスが長すぎます（255バイトまで）。");
  EXPECT_EQ(WaitForExit(p), 0);
  Close(p);
}

}  // namespace
