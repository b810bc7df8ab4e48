// Plays the user at the installer that run-disc.sh started, from outside:
//   drive_installer install OPTION CAPTION   installs option OPTION (0-9) into
//       the default destination, pressing OK at each disc prompt once the
//       asked disc is in the drive (or after 2 s), and No to the DirectX offer
//   drive_installer uninstall CAPTION        uninstalls the game
//   drive_installer run CAPTION PROGRAM      Run game: the game's program
//       (its Windows path) must start and still run after 3 s; then it is
//       closed as its close box would (ended after 10 s more)
//   drive_installer uninstall-entry CAPTION  uninstalls through the command
//       line of the programs-list entry whose DisplayName is CAPTION, as
//       the list's Uninstall button does, answering Yes and OK
// Exit code 0 when every step came as expected; otherwise what the screen
// showed is printed and the installer is ended. run-disc.sh --test and the
// discmake tests run it.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>

#include <string>

#include "installer_session.h"
#include "windows_driver.h"

using namespace driver;

namespace {

std::string Utf8(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), 0, 0, 0, 0);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), &s[0], n, 0, 0);
  return s;
}

Process copy;

int Fail(const std::string& why) {
  fprintf(stderr, "drive_installer: %s; the screen:\n%s\n", why.c_str(), DescribeScreen().c_str());
  if (copy.handle) TerminateProcess(copy.handle, 1);
  return 1;
}

std::string Buttons(HWND dialog) { return Enabled(dialog, {kInstall, kRunGame, kUninstall}); }

// The disc a prompt asks for: the number at the end of the disc's name.
int AskedDisc(const std::wstring& text) {
  size_t end = text.find(L"」");
  size_t start = end;
  while (start > 0 && iswdigit(text[start - 1])) --start;
  return end == std::wstring::npos || start == end ? 0 : _wtoi(text.substr(start, end - start).c_str());
}

int Install(int option, const std::wstring& caption) {
  HWND dialog = WaitForWindow(caption, 0, 60000);
  if (!dialog) return Fail("no main dialog");
  copy = OfWindow(dialog);
  if (!WaitUntil([&] { return Buttons(dialog) == "100"; })) return Fail("the game is installed already");
  Click(dialog, kInstall);
  HWND options = WaitForWindow(caption + L"のインストール", copy.id);
  if (!options) return Fail("no options dialog");
  HWND list = GetDlgItem(options, kOptions);
  if (SendMessageW(list, CB_SETCURSEL, option, 0) != option) return Fail("no option " + std::to_string(option));
  Click(options, kStart);
  if (Answer(L"インストールフォルダ作成確認", IDYES, copy.id) == L"<no box>") return Fail("no folder question");
  // Disc prompts and the DirectX offer, until the main dialog shows the game installed.
  DWORD start = GetTickCount();
  while (Buttons(dialog) != "011") {
    if (GetTickCount() - start > 120000) return Fail("the installation did not end");
    if (HWND prompt = WaitForWindow(L"ドライブ入替確認", copy.id, 100)) {
      int disc = AskedDisc(MessageBoxText(prompt));
      std::string probe = "D:\\disc" + std::to_string(disc) + ".id";
      if (!disc) return Fail("a disc prompt without a disc number");
      // run-disc.sh puts the next disc in at each prompt: OK once the asked
      // one is in, or after a while with another (the prompt comes again).
      WaitUntil([&] { return Exists(probe); }, 2000);
      Click(prompt, IDOK);
      WaitUntil([&] { return !IsWindow(prompt); }, 5000);
    } else if (HWND directx = WaitForWindow(L"DirectXインストール確認", copy.id, 100)) {
      Click(directx, IDNO);
      WaitUntil([&] { return !IsWindow(directx); }, 5000);
    } else if (WaitForWindow(L"エラー", copy.id, 100) || WaitForWindow(L"インストールエラー", copy.id, 100)) {
      return Fail("the installer stopped with an error");
    }
  }
  Close(dialog);
  if (WaitForExit(copy) != 0) return Fail("the installer did not end");
  return 0;
}

int Uninstall(const std::wstring& caption) {
  HWND dialog = WaitForWindow(caption, 0, 60000);
  if (!dialog) return Fail("no main dialog");
  copy = OfWindow(dialog);
  if (!WaitUntil([&] { return Buttons(dialog) == "011"; })) return Fail("the game is not installed");
  Click(dialog, kUninstall);
  if (Answer(L"アンインストールの確認", IDYES, copy.id) == L"<no box>") return Fail("no uninstall question");
  std::wstring done = Answer(L"アンインストール完了確認", IDOK, copy.id);
  if (done != L"アンインストールしました。") return Fail("the uninstall ended with " + Utf8(done));
  if (!WaitUntil([&] { return Buttons(dialog) == "100"; })) return Fail("the game is still installed");
  Close(dialog);
  if (WaitForExit(copy) != 0) return Fail("the installer did not end");
  return 0;
}

struct ProgramSearch {
  const std::wstring* path;
  HWND window;
};

BOOL CALLBACK IsProgramsWindow(HWND window, LPARAM data) {
  ProgramSearch* s = (ProgramSearch*)data;
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  if (!IsWindowVisible(window) || id == GetCurrentProcessId()) return TRUE;
  Process p = OfWindow(window);
  bool same = p.handle && lstrcmpiW(ImagePathOf(p).c_str(), s->path->c_str()) == 0;
  Close(p);
  if (same) s->window = window;
  return same ? FALSE : TRUE;
}

// The visible top-level window of a process whose program is path.
HWND WindowOfProgram(const std::wstring& path, Process* found) {
  ProgramSearch search = {&path, 0};
  EnumWindows(IsProgramsWindow, (LPARAM)&search);
  if (search.window) *found = OfWindow(search.window);
  return search.window;
}

int RunGame(const std::wstring& caption, const std::wstring& program) {
  HWND dialog = WaitForWindow(caption, 0, 60000);
  if (!dialog) return Fail("no main dialog");
  copy = OfWindow(dialog);
  if (!WaitUntil([&] { return Buttons(dialog) == "011"; })) return Fail("the game is not installed");
  Click(dialog, kRunGame);
  // The disc's execmessage, when it has one; then the installer ends.
  if (HWND box = WaitForWindow(L"実行確認", copy.id, 3000)) Click(box, IDOK);
  if (WaitForExit(copy) != 0) return Fail("the installer did not end after Run game");
  Process game;
  HWND window = 0;
  WaitUntil([&] { return (window = WindowOfProgram(program, &game)) != 0; }, 30000);
  if (!window) return Fail("no window of the game's program " + Utf8(program));
  if (WaitForExit(game, 3000) != -1) return Fail("the game ended within 3 s");
  Close(window);
  if (WaitForExit(game, 10000) == -1) {
    fprintf(stderr, "drive_installer: the game did not close within 10 s of its close box; ended\n");
    TerminateProcess(game.handle, 0);
  }
  Close(game);
  return 0;
}

// The entry's UninstallString, started as the programs list starts it.
int UninstallFromEntry(const std::wstring& caption) {
  const wchar_t kList[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  std::wstring command;
  HKEY list;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kList, 0, KEY_READ, &list) != ERROR_SUCCESS) return Fail("no programs list");
  wchar_t name[256];
  for (DWORD i = 0; command.empty(); ++i) {
    DWORD length = 256;
    if (RegEnumKeyExW(list, i, name, &length, 0, 0, 0, 0) != ERROR_SUCCESS) break;
    HKEY entry;
    if (RegOpenKeyExW(list, name, 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
    wchar_t value[1024];
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegQueryValueExW(entry, L"DisplayName", 0, 0, (BYTE*)value, &size) == ERROR_SUCCESS) {
      value[size / sizeof(wchar_t)] = 0;
      size = sizeof value - sizeof(wchar_t);
      if (caption == value && RegQueryValueExW(entry, L"UninstallString", 0, 0, (BYTE*)value, &size) == ERROR_SUCCESS) {
        value[size / sizeof(wchar_t)] = 0;
        command = value;
      }
    }
    RegCloseKey(entry);
  }
  RegCloseKey(list);
  if (command.empty()) return Fail("no programs-list entry named " + Utf8(caption));
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  Process started = Start(L"", command, system);
  if (!started.handle) return Fail("the entry's command line does not start: " + Utf8(command));
  if (WaitForExit(started) != 0) return Fail("the uninstaller from the entry did not hand over to its copy");
  Close(started);
  if (Answer(L"アンインストールの確認", IDYES, 0) == L"<no box>") return Fail("no uninstall question");
  std::wstring done = Answer(L"アンインストール完了確認", IDOK, 0);
  if (done != L"アンインストールしました。") return Fail("the uninstall ended with " + Utf8(done));
  return 0;
}

}  // namespace

int wmain() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc == 4 && std::wstring(argv[1]) == L"install") return Install(_wtoi(argv[2]), argv[3]);
  if (argc == 3 && std::wstring(argv[1]) == L"uninstall") return Uninstall(argv[2]);
  if (argc == 4 && std::wstring(argv[1]) == L"run") return RunGame(argv[2], argv[3]);
  if (argc == 3 && std::wstring(argv[1]) == L"uninstall-entry") return UninstallFromEntry(argv[2]);
  fprintf(stderr,
          "usage: drive_installer install OPTION CAPTION | uninstall CAPTION | run CAPTION PROGRAM | "
          "uninstall-entry CAPTION\n");
  return 2;
}
