// The real progress window, file system and code page under Wine: the copy
// of a folder, a window closed before its timer, and the disc change with
// its message boxes answered from another thread, as a user would.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "code_page.h"
#include "create_path.h"
#include "file_list.h"
#include "folder_copy.h"
#include "install_log.h"
#include "installer_state.h"
#include "resources.h"
#include "windows_driver.h"
#include "windows_platform.h"
#include "windows_progress_window.h"

namespace {

const int MiB = 1048576;
const char kProgressTitle[] = "ファイルをコピーしています";

// A fatal end inside a test would leave with exit code 0; make it a failure.
std::atomic<bool> g_testsDone(false);
// Written by the watcher before it clicks the box away, so the text is there when that click lets
// the program go on to its end.
std::string g_fatalText;

// Runs from atexit. While g_testsDone is unset, the process is ending inside a test, and _exit
// replaces the exit code with 1. _exit skips the usual flushing, hence the fflush before it.
void ExitCheck() {
  if (g_testsDone) return;
  fprintf(stderr, "the program ended inside a test: %s\n", g_fatalText.c_str());
  fflush(stderr);
  _exit(1);
}

// Set up once, before the first test. TearDown sets g_testsDone, which turns ExitCheck into a
// no-op for the normal end of the run.
struct WineEnvironment : ::testing::Environment {
  std::thread watcher;
  void SetUp() override {
    UseWindowsPlatform();
    UseWindowsProgressWindow();
    ModuleInstance = GetModuleHandleA(0);
    atexit(ExitCheck);
    // Answers a fatal box, so the end is reported instead of waiting forever.
    watcher = std::thread([] {
      for (;;) {
        HWND box = driver::WaitForWindow(L"エラー", GetCurrentProcessId(), 1000000);
        if (!box) continue;
        std::wstring text = driver::MessageBoxText(box);
        char ansi[2048] = "";
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, ansi, sizeof ansi, 0, 0);
        g_fatalText = ansi;
        driver::Click(box, IDOK);
        // A pause after the click, so that the loop does not at once find the box it has just
        // answered.
        Sleep(1000);
      }
    });
    // The loop has no end, so the thread can't be joined, and destroying a joinable std::thread
    // would terminate the program.
    watcher.detach();
  }
  void TearDown() override { g_testsDone = true; }
};
::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new WineEnvironment);

// What each progress window showed, caught by hooks on the test's thread.
struct SeenWindow {
  std::string paths;
  RECT rect;
  std::string barClass;
  // Values of PBM_SETPOS in the order they were sent to this window's bar.
  std::vector<int> positions;
};
std::vector<SeenWindow> g_seen;
std::set<int> g_closeBeforeTimer;  // numbers of windows, from 0
// The progress window that last finished WM_INITDIALOG; BeforeMessage credits positions only to
// bars that are its children.
HWND g_current;

// The hooks see messages for every window of the thread, message boxes included, so the title
// picks out the progress windows.
bool IsProgressWindow(HWND w) {
  char title[100] = "";
  GetWindowTextA(w, title, sizeof title);
  return strcmp(title, kProgressTitle) == 0;
}

// A WH_CALLWNDPROCRET hook runs after the window procedure has returned. By then the dialog's own
// WM_INITDIALOG code is done, so the path text can be read as the user would see it.
LRESULT CALLBACK AfterMessage(int code, WPARAM wp, LPARAM lp) {
  const CWPRETSTRUCT* m = (const CWPRETSTRUCT*)lp;
  if (code == HC_ACTION && m->message == WM_INITDIALOG && IsProgressWindow(m->hwnd)) {
    SeenWindow seen;
    char text[1024] = "";
    GetDlgItemTextA(m->hwnd, IDC_COPY_PATHS, text, sizeof text);
    seen.paths = text;
    GetWindowRect(m->hwnd, &seen.rect);
    char cls[100] = "";
    GetClassNameA(GetDlgItem(m->hwnd, IDC_COPY_PROGRESS), cls, sizeof cls);
    seen.barClass = cls;
    g_current = m->hwnd;
    // The driver's close box, before the timer's 100 ms are up.
    if (g_closeBeforeTimer.count((int)g_seen.size())) driver::Close(m->hwnd);
    // Added only after the close check, so size() there was still this window's own number. With 1
    // in g_closeBeforeTimer, the second window is closed while g_seen holds one entry.
    g_seen.push_back(seen);
  }
  return CallNextHookEx(0, code, wp, lp);
}

// Sees sent messages before their window does. A position sent during WM_INITDIALOG itself is not
// recorded, because AfterMessage has not yet moved g_current to the new window.
LRESULT CALLBACK BeforeMessage(int code, WPARAM wp, LPARAM lp) {
  const CWPSTRUCT* m = (const CWPSTRUCT*)lp;
  if (code == HC_ACTION && m->message == PBM_SETPOS && GetParent(m->hwnd) == g_current && !g_seen.empty())
    g_seen.back().positions.push_back((int)m->wParam);
  return CallNextHookEx(0, code, wp, lp);
}

// Test content in which misplaced blocks show up. The i * 13 part repeats every 256 bytes, and i
// >> 11 shifts the pattern by one every 2048 bytes: with seed 1, byte 0 is 1, byte 1 is 14 and
// byte 2048 is 2.
std::string Bytes(size_t size, int seed) {
  std::string s(size, 0);
  for (size_t i = 0; i < size; ++i) s[i] = (char)(seed + i * 13 + (i >> 11));
  return s;
}

// Returns only lines closed by CR LF; a rest without it is dropped, so "a\r\nb" gives just "a". A
// log line the tests find was therefore written with its line end.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

// Returns a set because the order of a directory search is not fixed. A pattern that matches
// nothing gives an empty set.
std::set<std::string> FolderEntries(const char* pattern) {
  std::set<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(pattern, &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (strcmp(data.cFileName, ".") != 0 && strcmp(data.cFileName, "..") != 0) names.insert(data.cFileName);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return names;
}

// The hooks belong to the thread that runs the test, so the copy has to run on that thread for its
// windows to be seen.
struct WindowsCopy : ::testing::Test {
  HHOOK before = 0, after = 0;
  void SetUp() override {
    // These globals outlive the fixture, and window numbers must start from 0 in each test.
    g_seen.clear();
    g_closeBeforeTimer.clear();
    before = SetWindowsHookExA(WH_CALLWNDPROC, BeforeMessage, 0, GetCurrentThreadId());
    after = SetWindowsHookExA(WH_CALLWNDPROCRET, AfterMessage, 0, GetCurrentThreadId());
    ASSERT_TRUE(before && after);
  }
  void TearDown() override {
    UnhookWindowsHookEx(before);
    UnhookWindowsHookEx(after);
  }
  // The folder needs its trailing backslash, since the log's name is appended directly. It is
  // created before the log, and the expected logs below hold no line for it.
  void StartLog(const char* installFolder) {
    ASSERT_EQ(CreatePath(installFolder), 1);
    snprintf(InstallFolder, sizeof InstallFolder, "%s", installFolder);
    snprintf(InstallLogPath, sizeof InstallLogPath, "%sinstlog.txt", installFolder);
    CreateInstallLog(InstallLogPath);
  }
  std::vector<std::string> LogLines() { return Lines(driver::ReadFileBytes(InstallLogPath)); }
};

// In code page 932 the second byte of 表 and of ソ is 0x5C, the same as a backslash. A search byte
// by byte would split the names there.
TEST_F(WindowsCopy, CreatePathStepsOverDoubleByteCharactersOfTheSystemCodePage) {
  EXPECT_EQ(CreatePath("C:\\cp\\表示\\ソフト\\"), 1);
  EXPECT_NE(GetFileAttributesA("C:\\cp\\表示\\ソフト") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // Nothing was cut off at a trail byte: the two folders are all there is.
  EXPECT_EQ(FolderEntries("C:\\cp\\*"), std::set<std::string>{"表示"});
  EXPECT_EQ(FolderEntries("C:\\cp\\表示\\*"), std::set<std::string>{"ソフト"});
  EXPECT_EQ(CreatePath("\\cp2\\a"), 0);
  EXPECT_EQ(GetFileAttributesA("C:\\cp2"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WindowsCopy, CopiesAFolderByteForByteInTheProgressWindow) {
  const struct {
    const char* name;
    size_t size;
    DWORD attributes;
    // The numbers fit a 0 at the start and one report per read of up to 1 MiB, ending with a short
    // read. For 3.5 MiB that is 1/3.5 = 28, 57, 85 and 100; exactly 1 MiB needs one more, empty
    // read, hence the second 100.
    std::vector<int> positions;
  } files[] = {
      {"empty.dat", 0, 0, {0, 0}},
      {"one.bin", (size_t)MiB, 0, {0, 100, 100}},
      {"three.bin", (size_t)MiB * 7 / 2, FILE_ATTRIBUTE_READONLY, {0, 28, 57, 85, 100}},
      {"hidden.sys", 5000, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, {0, 100}},
      {"表示.txt", 20, 0, {0, 100}},
      {"ソフト.dat", 300, 0, {0, 100}},
  };
  // Fails if the folder already exists, so the test needs a drive C: without leftovers of an
  // earlier run.
  ASSERT_TRUE(CreateDirectoryA("C:\\src", 0));
  int seed = 1;
  for (const auto& f : files) {
    std::string path = std::string("C:\\src\\") + f.name;
    ASSERT_TRUE(driver::WriteFileBytes(path, Bytes(f.size, seed++))) << f.name;
    // Set only after the content is written, as a read-only file could not be opened for writing.
    if (f.attributes) {
      ASSERT_TRUE(SetFileAttributesA(path.c_str(), f.attributes));
    }
  }
  StartLog("C:\\game\\");

  EXPECT_EQ(CopyFolder("C:\\game\\data\\表示\\", "C:\\src\\"), 1);

  std::set<std::string> fileLines;
  for (const auto& f : files) {
    std::string to = std::string("C:\\game\\data\\表示\\") + f.name;
    // Compared inside EXPECT_TRUE, so that a mismatch does not print megabytes of bytes.
    EXPECT_TRUE(driver::ReadFileBytes(to) == driver::ReadFileBytes(std::string("C:\\src\\") + f.name)) << f.name;
    EXPECT_EQ(GetFileAttributesA(to.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              0u)
        << f.name;
    fileLines.insert(to);
    bool shown = false;
    // The windows are found by their text, not by index, because the order in which the folder's
    // files are copied is not assumed.
    for (const auto& w : g_seen) {
      if (w.paths != std::string("C:\\src\\") + f.name + " -> " + to) continue;
      shown = true;
      EXPECT_EQ(w.positions, f.positions) << f.name;
    }
    EXPECT_TRUE(shown) << f.name;
  }
  std::vector<std::string> log = LogLines();
  // One line for the created folder, marked with a colon, then one for each of the six files.
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[0], ":C:\\game\\data\\表示\\");
  EXPECT_EQ(std::set<std::string>(log.begin() + 1, log.end()), fileLines);

  ASSERT_EQ(g_seen.size(), 6u);
  for (const auto& w : g_seen) {
    EXPECT_EQ(w.rect.left, 0);  // no owner, no centring: the screen's corner
    EXPECT_EQ(w.rect.top, 0);
    EXPECT_EQ(w.barClass, "msctls_progress32");
  }
}

TEST_F(WindowsCopy, AWindowClosedBeforeItsTimerBreaksTheCopyOff) {
  ASSERT_TRUE(CreateDirectoryA("C:\\src3", 0));
  for (const char* n : {"a", "b", "c"}) ASSERT_TRUE(driver::WriteFileBytes(std::string("C:\\src3\\") + n, n));
  StartLog("C:\\game3\\");
  g_closeBeforeTimer.insert(1);

  EXPECT_EQ(CopyFolder("C:\\game3\\", "C:\\src3\\"), 0);

  ASSERT_EQ(g_seen.size(), 2u);  // nothing after the closed one
  // Which file comes first is left open. The names are one letter long, so the last character of
  // the path text tells which file a window was for, and it is also that file's content.
  std::string first = g_seen[0].paths.substr(g_seen[0].paths.size() - 1);
  std::string second = g_seen[1].paths.substr(g_seen[1].paths.size() - 1);
  EXPECT_EQ(driver::ReadFileBytes("C:\\game3\\" + first), first);
  EXPECT_EQ(driver::ReadFileBytes("C:\\game3\\" + second), "<missing>");
  EXPECT_TRUE(g_seen[1].positions.empty());
  // The file that was broken off has its log line although it does not exist in the target.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"C:\\game3\\" + first, "C:\\game3\\" + second}));
}

// Runs a shell command of the host and waits until check() holds.
bool RunOnHost(const std::string& command, bool (*check)()) {
  // The command is wrapped in double quotes, so it may contain single quotes but no double ones.
  std::string line = "/bin/sh -c \"" + command + "\"";
  STARTUPINFOA si;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessA("Z:\\bin\\sh", &line[0], 0, 0, FALSE, 0, 0, 0, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // The handle of a host process does not signal its end; its effect does.
  for (int i = 0; i < 200; ++i, Sleep(50))
    if (check()) return true;
  // The effect did not show within 200 rounds of 50 ms, about ten seconds.
  return false;
}

bool SecondDiscInD() { return GetFileAttributesA("D:\\disc2.id") != INVALID_FILE_ATTRIBUTES; }
// True whenever the marker is absent, so RunOnHost returns quickly in TearDown if the test left
// the first disc in place.
bool FirstDiscInD() { return !SecondDiscInD(); }

std::string Env(const char* name) {
  const char* v = getenv(name);
  return v ? v : "";
}

// Drive D: is a symbolic link under the Wine prefix, and changing the disc means pointing it at
// another folder. A message box blocks the test's thread, so the user thread has to answer it.
struct DiscChange : WindowsCopy {
  std::thread user;
  void SetUp() override {
    WindowsCopy::SetUp();
    ASSERT_FALSE(Env("DEXO_DISC_DIR").empty());
    snprintf(SourceFolder, sizeof SourceFolder, "D:\\setup\\");
    CreatePath("D:\\setup\\a\\");
    ASSERT_TRUE(driver::WriteFileBytes("D:\\setup\\a\\one", "disc 1"));
    CreatePath("C:\\disc2\\b\\");
    ASSERT_TRUE(driver::WriteFileBytes("C:\\disc2\\disc2.id", ""));
    ASSERT_TRUE(driver::WriteFileBytes("C:\\disc2\\b\\two", "disc 2"));
  }
  void TearDown() override {
    if (user.joinable()) user.join();
    // Puts the first disc back for the next test, after the join so that the user thread can't
    // switch it again. The n in -sfn replaces the link itself instead of creating one inside the
    // folder it points to.
    RunOnHost("ln -sfn '" + Env("DEXO_DISC_DIR") + "' '" + Env("WINEPREFIX") + "/dosdevices/d:'", FirstDiscInD);
    WindowsCopy::TearDown();
  }
  int Run(const std::string& text) {
    snprintf(FileListBuffer, sizeof FileListBuffer, "%s", text.c_str());
    return RunFileList(0);
  }
};

// The first copy reads below D:\setup\. The change line asks for the disc that has disc2.id in its
// root and moves SourceFolder there, so "b" is read from D:\b.
const char kList[] =
    "\"full\", 10, \"game.exe\"\n"
    "\"a\" -> \"a\"\n"
    "change \"ディスク２\", \"disc2.id\"\n"
    "\"b\" -> \"b\"\n";

// The next box of this title that is not the one before.
HWND NextBox(const wchar_t* title, HWND previous) {
  for (int i = 0; i < 400; ++i, Sleep(50)) {
    HWND box = driver::WaitForWindow(title, GetCurrentProcessId(), 50);
    // A box just clicked may still be there for a moment, and comparing with the previous handle
    // keeps it from being answered twice.
    if (box && box != previous && IsWindowVisible(box)) return box;
  }
  return 0;
}

TEST_F(DiscChange, TheWrongDiscIsAskedForAgainAndTheRightOneIsReadFromTheDriveRoot) {
  StartLog("C:\\game4\\");
  std::wstring prompt;
  bool repointed = false;
  user = std::thread([&] {
    HWND box = NextBox(L"ドライブ入替確認", 0);
    if (!box) return;
    prompt = driver::MessageBoxText(box);
    driver::Click(box, IDOK);  // still the first disc
    HWND again = NextBox(L"ドライブ入替確認", box);
    if (!again) return;
    repointed = RunOnHost("ln -sfn '" + Env("WINEPREFIX") + "/drive_c/disc2' '" + Env("WINEPREFIX") +
                              "/dosdevices/d:'",
                          SecondDiscInD);
    // Clicked only once RunOnHost has seen the marker in D: or given up, so the installer does not
    // look at the drive in the middle of the switch.
    driver::Click(again, IDOK);
  });

  EXPECT_EQ(Run(kList), 1);
  // The thread writes prompt and repointed through references, so they may be read only after the
  // join.
  user.join();

  EXPECT_TRUE(repointed);
  EXPECT_EQ(prompt, L"ドライブDに「ディスク２」を入れてＯＫを押してください。");
  EXPECT_STREQ(SourceFolder, "D:\\");
  EXPECT_EQ(driver::ReadFileBytes("C:\\game4\\a\\one"), "disc 1");
  EXPECT_EQ(driver::ReadFileBytes("C:\\game4\\b\\two"), "disc 2");
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1].paths, "D:\\b\\two -> C:\\game4\\b\\two");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{":C:\\game4\\a\\", "C:\\game4\\a\\one", ":C:\\game4\\b\\",
                                                  "C:\\game4\\b\\two"}));
}

TEST_F(DiscChange, CancelThenYesBreaksTheInstallationOff) {
  StartLog("C:\\game5\\");
  std::wstring question;
  user = std::thread([&] {
    HWND box = NextBox(L"ドライブ入替確認", 0);
    if (!box) return;
    driver::Click(box, IDCANCEL);
    // This box has another title, so there is no previous one to exclude.
    HWND ask = NextBox(L"インストール中断確認", 0);
    if (!ask) return;
    question = driver::MessageBoxText(ask);
    driver::Click(ask, IDYES);
  });

  EXPECT_EQ(Run(kList), 0);
  user.join();

  EXPECT_EQ(question, L"インストールを中断しますか？");
  // Only the file from the first disc got a window; nothing after the change line was copied.
  EXPECT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(driver::ReadFileBytes("C:\\game5\\b\\two"), "<missing>");
}

}  // namespace
