/*
 * Runs the installer from drive D: and steers it from outside by finding its windows, reading them
 * and posting clicks. A run starts with Start, its boxes are met by Answer, and WaitForExit gives
 * its result before Close lets the handle go. WaitUntil is the polling loop behind the waits for a
 * box to vanish and for a file to be held. The other helpers prepare or read what surrounds a run,
 * such as the registry record and the disc folder.
 */
#include "installer_session.h"

#include <stdlib.h>
#include <string.h>

namespace driver {

HWND OpenMainDialog(const std::wstring& caption, Process* copy) {
  Process disc = Start(L"D:\\installer.exe", L"D:\\installer.exe", L"D:\\");
  int code = WaitForExit(disc);
  Close(disc);
  // A failing exit code, or the -1 of a wait that ran out, ends here without a search for the
  // dialog; *copy stays as it was.
  if (code != 0) return 0;
  HWND dialog = WaitForWindow(caption);
  if (dialog) *copy = OfWindow(dialog);
  return dialog;
}

std::wstring StartFromDiscAndAnswer(const std::wstring& title, int* exitCode) {
  Process disc = Start(L"D:\\installer.exe", L"D:\\installer.exe", L"D:\\");
  // The box holds the process up, so it has to be answered before the exit is waited for.
  std::wstring text = Answer(title, IDOK, disc.id);
  *exitCode = WaitForExit(disc);
  Close(disc);
  return text;
}

std::wstring Answer(const std::wstring& title, int button, DWORD processId) {
  HWND box = WaitForWindow(title, processId);
  if (!box) return L"<no box>";
  // The text is read before the click, since the box and its controls are gone afterwards.
  std::wstring text = MessageBoxText(box);
  Click(box, button);
  WaitUntil([&] { return !IsWindow(box); }, 5000);
  return text;
}

std::string Enabled(HWND dialog, std::initializer_list<int> ids) {
  std::string s;
  // An id of 0 stands for the dialog itself: {0, kStart} gives "10" for an enabled dialog with a
  // disabled start button.
  for (int id : ids) s += IsWindowEnabled(id ? GetDlgItem(dialog, id) : dialog) ? '1' : '0';
  return s;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  DWORD start = GetTickCount();
  while (!done()) {
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 it is
    // 32 ms.
    if ((int)(GetTickCount() - start) > timeoutMs) return false;
    Sleep(5);
  }
  return true;
}

Process HoldFile(const std::string& holdFileExe, const std::string& path) {
  Process holder = Start(Wide(WindowsPath(holdFileExe)), Wide("hold_file.exe \"" + path + "\""), L"");
  if (!holder.handle) return holder;
  bool held = WaitUntil([&] {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                           OPEN_EXISTING, 0, 0);
    if (h == INVALID_HANDLE_VALUE) return true;
    CloseHandle(h);
    return false;
  });
  // Close clears the handle, which tells the caller that the file was not held.
  if (!held) {
    TerminateProcess(holder.handle, 1);
    WaitForExit(holder);
    Close(holder);
  }
  return holder;
}

std::vector<std::wstring> WindowTitles(DWORD processId) {
  std::vector<std::wstring> titles;
  for (HWND w : TopLevelWindows(processId)) {
    if (!IsWindowVisible(w)) continue;
    wchar_t title[512] = L"";
    InternalGetWindowText(w, title, 512);
    titles.push_back(title);
  }
  return titles;
}

int CountWindows(DWORD processId, const std::wstring& title) {
  int n = 0;
  for (const std::wstring& t : WindowTitles(processId)) n += t == title;
  return n;
}

std::string Titles(DWORD processId) {
  std::string s;
  for (const std::wstring& t : WindowTitles(processId)) {
    char utf8[1024] = "";
    WideCharToMultiByte(CP_UTF8, 0, t.c_str(), -1, utf8, sizeof utf8, 0, 0);
    s += std::string("[") + utf8 + "] ";
  }
  return s;
}

bool WriteRecord(const char* key, const char* gamedir, const char* exepath) {
  HKEY record;
  if (RegCreateKeyA(HKEY_CURRENT_USER, key, &record) != ERROR_SUCCESS) return false;
  RegSetValueExA(record, "gamedir", 0, REG_SZ, (const BYTE*)gamedir, lstrlenA(gamedir) + 1);
  RegSetValueExA(record, "exepath", 0, REG_SZ, (const BYTE*)exepath, lstrlenA(exepath) + 1);
  RegCloseKey(record);
  return true;
}

Process StartAsTheListDoes(const std::wstring& command) {
  // CreateProcessW may write into the command line, so it gets a copy. With no program name apart,
  // an unquoted path is tried piece by piece at its spaces: C:\My Game\a.exe is first looked for
  // as C:\My.
  std::wstring line = command;
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  STARTUPINFOW startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info;
  Process p;
  if (!CreateProcessW(0, &line[0], 0, 0, FALSE, 0, 0, system, &startup, &info)) return p;
  CloseHandle(info.hThread);
  p.handle = info.hProcess;
  p.id = info.dwProcessId;
  return p;
}

bool TakeTheDiscOut() {
  const char* dir = getenv("DEXO_DISC_DIR");
  // An empty value would turn into the bare path Z: and be handed to rmdir.
  if (!dir || !*dir) return false;
  const std::string out = WindowsPath(dir);
  if (system(("rmdir /s /q \"" + out + "\" & mkdir \"" + out + "\"").c_str()) != 0) return false;
  return !Exists("D:\\install.txt");
}

std::vector<std::string> FileLines(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  // Text after the last CR LF is marked: "a\r\nb" gives "a" and "b<no CR LF>", while "a\r\n" gives
  // just "a".
  if (start != bytes.size()) lines.push_back(bytes.substr(start) + "<no CR LF>");
  return lines;
}

}  // namespace driver
