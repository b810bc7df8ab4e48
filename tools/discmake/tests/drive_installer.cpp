// Plays the user at the installer that run-disc.sh started, from outside:
//   drive_installer install OPTION CAPTION   installs option OPTION (0-9) into
//       the default destination, pressing OK at each disc prompt once the
//       asked disc is in the drive (or after 2 s), and No to the DirectX offer
//   drive_installer uninstall CAPTION        uninstalls the game
// Exit code 0 when every step came as expected; otherwise what the screen
// showed is printed and the installer is ended.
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

}  // namespace

int wmain() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc == 4 && std::wstring(argv[1]) == L"install") return Install(_wtoi(argv[2]), argv[3]);
  if (argc == 3 && std::wstring(argv[1]) == L"uninstall") return Uninstall(argv[2]);
  fprintf(stderr, "usage: drive_installer install OPTION CAPTION | uninstall CAPTION\n");
  return 2;
}
