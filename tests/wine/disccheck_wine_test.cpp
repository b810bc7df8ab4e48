// disccheck's Windows build under Wine: its reports against the recorded
// ones the native build gives, its plan against what the real installer
// writes, and its verdict on every broken disc whose fault is fatal against
// the message the real installer ends with.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "broken_discs.h"
#include "windows_driver.h"

using namespace driver;

namespace {

// Disccheck is given both discs side by side, while the installer sees only drive D:, whose
// contents the tests change when it asks for the next disc.
const char kDisc1[] = "C:\\dc\\disc1";
const char kDisc2[] = "C:\\dc\\disc2";
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Works depth first, because RemoveDirectoryA only takes an empty folder. With itself false the
// folder stays, which is how D: is emptied without touching its root. A folder that isn't there is
// no error, and failed deletions go unreported.
void RemoveTree(const std::string& folder, bool itself) {
  WIN32_FIND_DATAA f;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &f);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = f.cFileName, path = folder + "\\" + name;
      // In a do-while loop, continue still runs the FindNextFileA condition, so skipping these two
      // entries moves on. Recursing into "." or ".." would leave the tree or never end.
      if (name == "." || name == "..") continue;
      if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path, true);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(h, &f));
    FindClose(h);
  }
  if (itself) RemoveDirectoryA(folder.c_str());
}

// Keys use '/', and the prefix "disc2/" picks the root: with second "C:\dc\disc2", "disc2/movie/m"
// becomes "C:\dc\disc2\movie\m". Stops at the first file that can't be written.
bool WriteDisc(const DiscFiles& files, const std::string& first, const std::string& second) {
  for (const auto& f : files) {
    bool other = f.first.compare(0, 6, "disc2/") == 0;
    std::string path = (other ? second : first) + "\\" + f.first.substr(other ? 6 : 0);
    std::replace(path.begin(), path.end(), '/', '\\');
    // The search starts at 3 to pass over the drive's own backslash. "C:\dc\disc1\a\f" creates
    // C:\dc, C:\dc\disc1 and C:\dc\disc1\a in turn; those already there just make the call fail,
    // which is ignored.
    for (size_t i = path.find('\\', 3); i != std::string::npos; i = path.find('\\', i + 1))
      CreateDirectoryA(path.substr(0, i).c_str(), 0);
    if (!WriteFileBytes(path, f.second)) return false;
  }
  return true;
}

// The second disc's files alone, as a disc of their own.
DiscFiles SecondDisc(const DiscFiles& files) {
  DiscFiles second;
  for (const auto& f : files)
    if (f.first.compare(0, 6, "disc2/") == 0) second[f.first.substr(6)] = f.second;
  return second;
}

// Runs disccheck.exe; its exit code and what it wrote, CR LF as LF.
int Disccheck(const std::string& arguments, std::string* out) {
  // The write end must be inheritable for the child to use it as standard output. The read end is
  // then taken out of inheritance, as only this process reads.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, 0, TRUE};
  HANDLE read, write;
  CreatePipe(&read, &write, &inherit, 0);
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi = {};
  std::string line = "\"" + WindowsPath(DEXO_DISCCHECK_EXE) + "\" " + arguments;
  // CreateProcessA may write into its command line, hence the writable &line[0] and not c_str(). A
  // failed start gives -1 and leaves out as it was.
  if (!CreateProcessA(0, &line[0], 0, 0, TRUE, 0, 0, 0, &si, &pi)) return -1;
  // Our copy of the write end has to go before reading: while it is open the pipe never reports
  // its end, and the ReadFile loop would hang after the child exits. Reading also comes before the
  // wait, since a child that fills the pipe blocks until someone empties it.
  CloseHandle(write);
  out->clear();
  char buffer[4096];
  DWORD got;
  while (ReadFile(read, buffer, sizeof buffer, &got, 0) && got) out->append(buffer, got);
  CloseHandle(read);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  out->erase(std::remove(out->begin(), out->end(), '\r'), out->end());
  return (int)code;
}

std::string Utf8(const std::string& cp932) {
  std::wstring w = Wide(cp932);
  // The first call has no buffer and only returns the length needed; the second fills the string
  // sized from it.
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), 0, 0, 0, 0);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), &s[0], n, 0, 0);
  return s;
}

// The text behind the first "<where>: ends with: " of a report.
std::string PredictedEnd(const std::string& report) {
  const std::string mark = ": ends with: ";
  size_t at = report.find(mark);
  if (at == std::string::npos) return "";
  // Without a closing newline end is npos, and substr cuts the oversized count down to the rest of
  // the report.
  size_t end = report.find('\n', at);
  return report.substr(at + mark.size(), end - at - mark.size());
}

// Returns the lines that start with prefix, with the prefix cut off; an empty prefix keeps them
// all. Text after the last newline is dropped, so a final line counts only if it is terminated.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

void Dismiss(HWND box, int button) {
  Click(box, button);
  // Waits up to two seconds for the box to go, so that a caller polling the windows doesn't find
  // the same box again and answer it twice.
  for (int i = 0; i < 100 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(20);
}

// Starts the installer from D:\ and answers as disccheck's user does: the
// Install button, option 0 and the default destination, Yes to the folder,
// the next disc at the prompt. Returns the text of the fatal box it ended
// with (and presses its OK), or what the screen showed when none came.
std::wstring InstallUntilTheFatalBox(const DiscFiles& nextDisc, int* exitCode) {
  Process disc = Start(L"D:\\installer.exe", L"D:\\installer.exe", L"D:\\");
  WaitForExit(disc);
  Close(disc);
  // The main and options windows can still be there on later passes, so each button is pressed
  // once only. The loop polls instead of following a fixed order, because a broken disc may end
  // the installer at any step.
  bool installClicked = false, startClicked = false;
  DWORD start = GetTickCount();
  while (GetTickCount() - start < 30000) {
    for (HWND w : TopLevelWindows(0)) {
      if (!IsWindowVisible(w)) continue;
      std::wstring title = Text(w);
      if (title == L"エラー") {
        std::wstring text = MessageBoxText(w);
        // The process has to be looked up while its box still exists; after OK there is no window
        // left to find it by.
        Process copy = OfWindow(w);
        Dismiss(w, IDOK);
        *exitCode = WaitForExit(copy);
        if (*exitCode == -1) TerminateProcess(copy.handle, 1);
        Close(copy);
        return text;
      }
      if (title == L"インストールフォルダ作成確認" || title == L"インストールフォルダ確認") {
        Dismiss(w, IDYES);
      } else if (title == L"ドライブ入替確認") {
        // The swap must be complete before OK is pressed, as the installer goes on from there. The
        // drive is emptied first, so that files of the first disc can't stand in for ones the
        // second lacks.
        RemoveTree("D:", false);
        WriteDisc(nextDisc, "D:", "D:");
        Dismiss(w, IDOK);
      } else if (GetDlgItem(w, 1005) && !startClicked) {
        Click(w, 1005);
        startClicked = true;
      } else if (GetDlgItem(w, 1001) && !installClicked) {
        Click(w, 1001);
        installClicked = true;
      }
    }
    Sleep(100);
  }
  // Taken before the processes are ended, while there is still something on the screen to
  // describe.
  std::wstring screen = Wide(DescribeScreen());
  // Whatever is left of the installer goes, so the next disc starts afresh.
  for (HWND w : TopLevelWindows(0)) {
    Process p = OfWindow(w);
    TerminateProcess(p.handle, 1);
    Close(p);
  }
  return L"<no fatal box>\n" + screen;
}

TEST(DiscCheckUnderWine, GivesTheRecordedReports) {
  std::vector<BrokenDisc> table = BrokenDiscs();
  for (const char* name : {"sample", "header without its comma", "source folder missing"}) {
    SCOPED_TRACE(name);
    RemoveTree("C:\\dc", true);
    DiscFiles files = SampleDisc(WindowsPath(DEXO_SAMPLE_DIR));
    // "sample" keeps the sample disc set above; the other names replace it with a clean disc
    // carrying that entry's changes.
    for (const BrokenDisc& b : table)
      if (b.name == std::string(name)) files = Apply(CleanDisc(), b.changes);
    CreateDirectoryA("C:\\dc", 0);
    CreateDirectoryA(kDisc1, 0);
    CreateDirectoryA(kDisc2, 0);
    ASSERT_TRUE(WriteDisc(files, kDisc1, kDisc2));
    std::string out;
    Disccheck(std::string("--plan ") + kDisc1 + " " + kDisc2, &out);
    std::string recorded = ReadFileBytes(WindowsPath(DEXO_REPORTS_DIR) + "\\" + name + ".txt");
    EXPECT_EQ(Utf8(out), recorded);
  }
}

TEST(DiscCheckUnderWine, PlanIsWhatTheInstallerWrites) {
  // The sample discs as pressed: the first in D:, the second beside it for the check.
  ASSERT_EQ(CopyTree(WindowsPath(DEXO_SAMPLE_DISCS "/disc1"), "D:"), "");
  CreateDirectoryA("C:\\dc", 0);
  ASSERT_EQ(CopyTree(WindowsPath(DEXO_SAMPLE_DISCS "/disc2"), kDisc2), "");
  std::string programs = RegistryValue(kShellFolders, "Programs");
  ASSERT_EQ(programs.find("<no"), std::string::npos) << programs;

  std::string report;
  ASSERT_EQ(Disccheck("--plan --programs \"" + programs + "\" D:\\ " + kDisc2, &report), 0) << Utf8(report);
  EXPECT_NE(report.find("\ndisccheck: 0 errors, 0 warnings\n"), std::string::npos) << Utf8(report);
  size_t second = report.find("\noption 1: ");
  ASSERT_NE(second, std::string::npos) << Utf8(report);
  std::string option0 = report.substr(0, second + 1);
  std::vector<std::string> log = Lines(option0, "  log "), files = Lines(option0, "  file "),
                           record = Lines(option0, "  record ");
  ASSERT_EQ(record.size(), 4u) << Utf8(report);

  // The installation a user makes: option 0, the default folder, disc 2
  // at the prompt (its files join the first disc's in the drive), no DirectX.
  Process disc = Start(L"D:\\installer.exe", L"D:\\installer.exe", L"D:\\");
  EXPECT_EQ(WaitForExit(disc), 0);
  Close(disc);
  HWND dialog = WaitForWindow(L"浅葱の記憶");
  ASSERT_NE(dialog, nullptr) << DescribeScreen();
  Process copy = OfWindow(dialog);
  Click(dialog, 1001);
  HWND options = WaitForWindow(L"浅葱の記憶のインストール", copy.id);
  ASSERT_NE(options, nullptr) << DescribeScreen();
  Click(options, 1005);
  HWND ask = WaitForWindow(L"インストールフォルダ作成確認", copy.id);
  ASSERT_NE(ask, nullptr) << DescribeScreen();
  Dismiss(ask, IDYES);
  HWND prompt = WaitForWindow(L"ドライブ入替確認", copy.id);
  ASSERT_NE(prompt, nullptr) << DescribeScreen();
  ASSERT_EQ(CopyTree(WindowsPath(DEXO_SAMPLE_DISCS "/disc2"), "D:"), "");
  // The second disc has no title picture: the uninstaller beside the game
  // has the first disc's all the same.
  ASSERT_TRUE(DeleteFileA("D:\\installer.bmp"));
  Dismiss(prompt, IDOK);
  HWND directX = WaitForWindow(L"DirectXインストール確認", copy.id);
  ASSERT_NE(directX, nullptr) << DescribeScreen();
  Dismiss(directX, IDNO);
  for (int i = 0; i < 100 && IsWindowEnabled(GetDlgItem(dialog, 1001)); ++i) Sleep(50);
  Close(dialog);
  EXPECT_EQ(WaitForExit(copy), 0);
  Close(copy);

  std::string key = "software\\Hoshiyomi\\AsagiNoKioku";
  for (const std::string& r : record) {
    size_t blank = r.find(' ');
    EXPECT_EQ(RegistryValue(key.c_str(), r.substr(0, blank).c_str()), r.substr(blank + 1)) << r;
  }
  std::string gamedir = RegistryValue(key.c_str(), "gamedir");
  std::vector<std::string> written = Lines(ReadFileBytes(gamedir + "instlog.txt"), "");
  for (std::string& line : written) line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
  // The disc's listing order is the file system's; the lines are the same.
  std::sort(written.begin(), written.end());
  std::sort(log.begin(), log.end());
  EXPECT_EQ(written, log);
  EXPECT_NE(GetFileAttributesA((gamedir + "uninst\\installer.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  for (const std::string& f : files) {
    size_t blank = f.rfind(' ');
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(f.substr(0, blank).c_str(), GetFileExInfoStandard, &data)) << f;
    EXPECT_EQ(std::to_string(data.nFileSizeLow), f.substr(blank + 1)) << f;
  }
}

TEST(DiscCheckUnderWine, InstallerEndsWithThePredictedMessage) {
  int walked = 0;
  for (const BrokenDisc& broken : BrokenDiscs()) {
    if (!broken.fatal) continue;
    SCOPED_TRACE(broken.name);
    ++walked;
    DiscFiles files = Apply(CleanDisc(), broken.changes);
    RemoveTree("C:\\dc", true);
    CreateDirectoryA("C:\\dc", 0);
    CreateDirectoryA(kDisc1, 0);
    CreateDirectoryA(kDisc2, 0);
    ASSERT_TRUE(WriteDisc(files, kDisc1, kDisc2));
    std::string report;
    EXPECT_EQ(Disccheck(std::string(kDisc1) + " " + kDisc2, &report), 1);
    std::string predicted = PredictedEnd(report);
    // Checked before the installer runs, so a wrong prediction stops the test here and isn't
    // mistaken for a difference in the installer.
    ASSERT_EQ(predicted, broken.message) << Utf8(report);

    RemoveTree("D:", false);
    DiscFiles first;
    // The installer's drive gets the first disc alone; the second disc's files arrive only when it
    // prompts for them.
    for (const auto& f : files)
      if (f.first.compare(0, 6, "disc2/") != 0) first.insert(f);
    ASSERT_TRUE(WriteDisc(first, "D:", "D:"));
    ASSERT_TRUE(CopyFileA(WindowsPath(DEXO_INSTALLER_EXE).c_str(), "D:\\installer.exe", FALSE));
    // Stays -2 if no fatal box appears, so the exit code check then fails along with the text.
    int exitCode = -2;
    EXPECT_EQ(InstallUntilTheFatalBox(SecondDisc(files), &exitCode), Wide(predicted));
    EXPECT_EQ(exitCode, 0);
  }
  // Guards against a table that has lost its fatal entries, with which the loop would pass having
  // tested little or nothing.
  EXPECT_GT(walked, 15);
}

}  // namespace
