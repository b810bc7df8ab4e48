// The real installer under Wine killed for real at every deletion in turn:
// drive E: is held_log_fs.py (with_held_log_drive.sh mounts it), which kills
// the installer's process with SIGKILL at the Nth deletion of a file or
// folder on the drive. The uninstaller of the installed-programs list killed
// so leaves an entry whose uninstaller stands (or none, with a record the
// disc's Uninstall finishes); the take-back of a run killed during its copy,
// itself killed so, is taken back at the next start in turn.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <string>
#include <vector>

#include "uninstall_session.h"
#include "windows_driver.h"

using namespace driver;
using namespace session;

namespace {

const char kFolder[] = "E:\\Games\\AsagiNoKioku\\";
const char kUninstaller[] = "E:\\Games\\AsagiNoKioku\\uninst\\installer.exe";
const char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hoshiyomi_AsagiNoKioku";

bool EntryStands() {
  HKEY key;
  HKEY root = (GetVersion() & 0x80000000u) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  if (RegOpenKeyExA(root, kEntryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Every file and folder below folder (ending in a backslash).
void Below(const std::string& folder, std::vector<std::string>* found) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    found->push_back(folder + name);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) Below(folder + name + "\\", found);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

struct KilledAtADeleteUnderWine : UninstallSession {
  std::string control;  // held_log_fs.py's folder
  std::string programs = RegistryValue(kShellFolders, "Programs");

  void SetUp() override {
    const char* folder = getenv("DEXO_HELD_LOG_CONTROL");
    if (!folder || GetFileAttributesA("E:\\") == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "no FUSE drive E: (with_held_log_drive.sh could not mount one)";
    control = std::string(folder) + "\\";
    UninstallSession::SetUp();
  }
  void Arm(int deletion) { ASSERT_TRUE(WriteFileBytes(control + "arm", "delete " + std::to_string(deletion))); }
  // Whether the armed kill came, and disarmed either way.
  bool Killed() {
    const std::string killed = ReadFileBytes(control + "killed");
    DeleteFileA((control + "killed").c_str());
    DeleteFileA((control + "arm").c_str());
    return killed.rfind("delete killed", 0) == 0;
  }
  // The entry's command line, as the list runs it, in the system folder.
  Process RunTheEntry() {
    return StartAsTheListDoes(L"\"E:\\Games\\AsagiNoKioku\\uninst\\installer.exe\" /uninstall");
  }
  // The copy the entry's program relaunches, once it shows its question.
  void AnswerTheEntrysQuestion() {
    Process started = RunTheEntry();
    ASSERT_NE(started.handle, nullptr);
    EXPECT_EQ(WaitForExit(started), 0);
    Close(started);
    HWND box = WaitForWindow(L"アンインストールの確認", 0);
    ASSERT_NE(box, nullptr) << DescribeScreen();
    copy = OfWindow(box);
    EXPECT_EQ(driver::Answer(L"アンインストールの確認", IDYES, copy.id),
              L"浅葱の記憶をアンインストールします。よろしいですか？");
  }
  // Nothing of the installation anywhere.
  void ExpectNothingLeft() {
    std::vector<std::string> left;
    Below("E:\\", &left);
    EXPECT_EQ(left, std::vector<std::string>{}) << DescribeScreen();
    EXPECT_FALSE(Exists(programs + "\\星詠みソフト"));
    EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");
    EXPECT_FALSE(EntryStands());
  }
};

TEST_F(KilledAtADeleteUnderWine, TheListsUninstallerKilledAtEveryDeleteIsFinishedByTheNextRun) {
  for (int deletion = 1;; ++deletion) {
    SCOPED_TRACE("killed at deletion " + std::to_string(deletion));
    ASSERT_LT(deletion, 60);
    OpenMainDialog();
    Install(L"E:\\Games\\");
    CloseMainDialog();
    Arm(deletion);
    AnswerTheEntrysQuestion();
    WaitForExit(copy, 20000);
    if (!Killed()) {
      // Past the last deletion: the first run finished.
      EXPECT_EQ(driver::Answer(L"アンインストール完了確認", IDOK, 0), L"アンインストールしました。") << DescribeScreen();
      WaitForExit(copy);
      ExpectNothingLeft();
      break;
    }
    // An entry that stands starts an uninstaller that stands.
    if (EntryStands()) {
      ASSERT_TRUE(Exists(kUninstaller));
      AnswerTheEntrysQuestion();
      EXPECT_EQ(driver::Answer(L"アンインストール完了確認", IDOK, copy.id), L"アンインストールしました。")
          << DescribeScreen();
      WaitForExit(copy);
    } else if (RegistryValue(kRecordKey, "gamedir") == kFolder) {
      // No entry, a record: the disc's Uninstall.
      OpenMainDialog();
      ASSERT_EQ(Buttons(), "011");
      UninstallDone();
      CloseMainDialog();
    }
    ExpectNothingLeft();
  }
}

TEST_F(KilledAtADeleteUnderWine, ATakeBackKilledAtEveryDeleteIsTakenBackAtTheNextStart) {
  // A large file, so that the copy is caught half done.
  HANDLE big = CreateFileA("D:\\game\\big.dat", GENERIC_WRITE, 0, 0, CREATE_ALWAYS, 0, 0);
  ASSERT_NE(big, INVALID_HANDLE_VALUE);
  SetFilePointer(big, 64u << 20, 0, FILE_BEGIN);
  SetEndOfFile(big);
  CloseHandle(big);
  const std::string partial = std::string(kFolder) + "big.dat";
  for (int deletion = 1;; ++deletion) {
    SCOPED_TRACE("the take-back killed at deletion " + std::to_string(deletion));
    ASSERT_LT(deletion, 60);
    OpenMainDialog();
    StartInstall(L"E:\\Games\\");
    Answer(L"インストールフォルダ作成確認", L"フォルダ\"E:\\Games\\AsagiNoKioku\\\"を作成します。よろしいですか？",
           IDYES);
    ASSERT_TRUE(WaitUntil([&] { return Exists(partial); }, 20000));
    ASSERT_NO_FATAL_FAILURE(KillTheCopy());
    ASSERT_EQ(RegistryValue(kRecordKey, "instrun"), kFolder);

    Arm(deletion);
    Process disc = Start(L"D:\\installer.exe", L"D:\\installer.exe", L"D:\\");
    ASSERT_EQ(WaitForExit(disc), 0);
    Close(disc);
    HWND box = WaitForWindow(L"中断されたインストール", 0);
    ASSERT_NE(box, nullptr) << DescribeScreen();
    copy = OfWindow(box);
    driver::Answer(L"中断されたインストール", IDYES, copy.id);
    HWND shown = WaitForWindow(kCaption, copy.id, 5000);
    const std::string what = ReadFileBytes(control + "killed");
    bool killed = Killed();
    // Not killed: past the take-back's last deletion (the rule never came).
    ASSERT_TRUE(killed || what == "<missing>") << what;
    if (!killed) {
      // Past the last deletion: taken back at once.
      ASSERT_NE(shown, nullptr) << DescribeScreen();
      dialog = shown;
      CloseMainDialog();
    } else {
      WaitForExit(copy, 20000);
      OpenMainDialogAfterTheQuestion(L"E:\\Games\\AsagiNoKioku\\", IDYES);
      CloseMainDialog();
    }
    std::vector<std::string> left;
    Below("E:\\", &left);
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_EQ(RegistryValue(kRecordKey, "instrun"), "<no key>");
    EXPECT_FALSE(Exists(programs + "\\星詠みソフト"));
    if (!killed) break;
  }
}

}  // namespace
