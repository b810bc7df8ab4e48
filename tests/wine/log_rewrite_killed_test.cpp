// The real installer under Wine, really killed in the middle of its log's
// rewrite: drive E: is held_log_fs.py (with_held_log_drive.sh mounts it),
// which kills the installer's process with SIGKILL at the chosen step of the
// rewrite that follows an uninstall that met a file in use. What the kill
// leaves never names less than stands, and the next uninstall, with the file
// closed, removes everything and says so.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "uninstall_session.h"
#include "windows_driver.h"

using namespace driver;
using namespace session;

namespace {

const char kFolder[] = "E:\\Games\\AsagiNoKioku\\";
const char kLog[] = "E:\\Games\\AsagiNoKioku\\instlog.txt";
const char kOldLog[] = "E:\\Games\\AsagiNoKioku\\instlog.old";

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return text;
}

// Every file below folder (a path ending in a backslash), but the log's own.
void FilesBelow(const std::string& folder, std::vector<std::string>* files) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      FilesBelow(folder + name + "\\", files);
    else if (Lower(name).rfind("instlog.", 0) != 0)
      files->push_back(folder + name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// The lines of a log that end in a line end, lower-cased, the mark of an
// uninstaller's file left out.
std::vector<std::string> CompleteLines(const std::string& log) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string line = log.substr(start, end - start);
    if (!line.empty() && line[0] == '!') line.erase(0, 1);
    lines.push_back(Lower(line));
  }
  return lines;
}

// The steps of a rewrite at which held_log_fs.py kills, each in turn.
const struct Step {
  const char* rule;  // held_log_fs.py's name of the step
  const char* name;
  bool windows98Only;
} kSteps[] = {
    {"write", "in the first write of the rewritten log (half of it written)", false},
    {"rename-aside", "Windows 98: the old log just stepped aside, the new one whole", true},
    {"rename-new", "right before the new log takes the log's name", false},
};

const wchar_t kCutLog[] =
    L"インストールログが途中で切れていました。ログにあるものは削除しましたが、ほかにも残っているものがあるかもしれません。";

struct LogRewriteKilledUnderWine : UninstallSession {
  std::string control;  // held_log_fs.py's folder
  const bool windows98 = (GetVersion() & 0x80000000u) != 0;

  void SetUp() override {
    const char* folder = getenv("DEXO_HELD_LOG_CONTROL");
    if (!folder || GetFileAttributesA("E:\\") == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "no FUSE drive E: (with_held_log_drive.sh could not mount one)";
    control = std::string(folder) + "\\";
    UninstallSession::SetUp();
  }
  bool Applies(const Step& step) const { return windows98 || !step.windows98Only; }
  void Arm(const Step& step) { ASSERT_TRUE(WriteFileBytes(control + "arm", step.rule)); }
  // The copy ends, killed by the file system at the armed step.
  void ExpectKilledAt(const Step& step) {
    WaitForExit(copy, 10000);
    dialog = 0;
    const std::string killed = ReadFileBytes(control + "killed");
    DeleteFileA((control + "killed").c_str());
    DeleteFileA((control + "arm").c_str());
    ASSERT_EQ(killed.rfind(std::string(step.rule) + " killed", 0), 0u) << killed << "\n" << DescribeScreen();
  }
  // What the next read takes as the log (the old one, when only it stands)
  // names every file that stands, each on a whole line.
  void ExpectLogNamesWhatStands() {
    const std::string log = ReadFileBytes(Exists(kLog) ? kLog : kOldLog);
    const std::vector<std::string> lines = CompleteLines(log);
    std::vector<std::string> standing;
    FilesBelow(kFolder, &standing);
    EXPECT_FALSE(standing.empty());
    for (const std::string& file : standing)
      EXPECT_NE(std::find(lines.begin(), lines.end(), Lower(file)), lines.end()) << file << " is not in\n" << log;
  }
};

// The uninstall met a file in use and rewrote its log without that file's line.
TEST_F(LogRewriteKilledUnderWine, AnUninstallsRewriteKilledThenTheNextUninstallRemovesEverything) {
  const std::string held = std::string(kFolder) + "voice.dat";
  for (const Step& step : kSteps) {
    if (!Applies(step)) continue;
    SCOPED_TRACE(step.name);
    OpenMainDialog();
    Install(L"E:\\Games\\", Exists(kFolder));
    Process holder = HoldFile(DEXO_HOLD_FILE_EXE, held);
    ASSERT_NE(holder.handle, nullptr);
    Arm(step);
    ConfirmUninstall();
    ExpectKilledAt(step);
    TerminateProcess(holder.handle, 0);
    WaitForExit(holder);
    Close(holder);
    ASSERT_FALSE(HasFatalFailure());
    ExpectLogNamesWhatStands();

    OpenMainDialog();
    ASSERT_TRUE(WaitForButtons("011")) << Buttons();
    UninstallDone();
    EXPECT_FALSE(Exists(kFolder));
    EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");
    CloseMainDialog();
  }
}

// A reinstall over a log that a power cut left without its last line end
// writes the log anew without that half line.
TEST_F(LogRewriteKilledUnderWine, AReinstallsRewriteOfACutLogKilledThenTheUninstallRemovesEverything) {
  for (const Step& step : kSteps) {
    if (!Applies(step)) continue;
    SCOPED_TRACE(step.name);
    OpenMainDialog();
    Install(L"E:\\Games\\", Exists(kFolder));
    ASSERT_TRUE(WriteFileBytes(kLog, ReadFileBytes(kLog) + kFolder + "sce"));
    Arm(step);
    StartInstall(L"E:\\Games\\");
    Answer(L"インストールフォルダ確認", L"フォルダ\"E:\\Games\\AsagiNoKioku\\\"にインストールします。よろしいですか？",
           IDYES);
    ExpectKilledAt(step);
    ASSERT_FALSE(HasFatalFailure());
    ExpectLogNamesWhatStands();

    // The run was ended before it wrote a line of its own: taking it back
    // leaves the earlier installation as it was.
    OpenMainDialogAfterTheQuestion(L"E:\\Games\\AsagiNoKioku\\", IDYES);
    ExpectLogNamesWhatStands();
    // The cut log still stands: what it names goes, the user is told, and
    // lets the record go as the failure question offers.
    ASSERT_TRUE(WaitForButtons("011")) << Buttons();
    ConfirmUninstall();
    Answer(L"アンインストール失敗", kCutLog, IDOK);
    Answer(L"アンインストール失敗", L"アンインストールに失敗しました。レジストリのインストール情報を削除しますか？",
           IDYES);
    EXPECT_TRUE(WaitForButtons("100"));
    std::vector<std::string> standing;
    FilesBelow(kFolder, &standing);
    EXPECT_EQ(standing, std::vector<std::string>{}) << ReadFileBytes(kLog);
    EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");
    CloseMainDialog();
    // The log the uninstall kept, for the next step's new installation.
    DeleteFileA(kLog);
    RemoveDirectoryA(kFolder);
    RemoveDirectoryA("E:\\Games");
  }
}

}  // namespace
