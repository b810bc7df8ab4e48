/*
 * Starts and inspects other processes through the Win32 API: their windows and texts, their start
 * parameters and modules, and the files and registry values they leave. A Process carries the
 * handle that the waits and memory reads work through, until Close releases it. Window searches
 * collect the top-level windows first and then filter them by visibility and title. Text asks the
 * window's own thread with a time limit, Title asks the system instead, and clicks are posted so
 * that the driver does not block. Several readers report failure as a bracketed text such as
 * <missing>, which shows up plainly in a comparison.
 */
#include "windows_driver.h"

#include <string.h>
#include <winternl.h>

#include <algorithm>

namespace driver {

// Wine maps the Unix root to Z:, so /tmp/a becomes Z:\tmp\a.
std::string WindowsPath(const std::string& unixPath) {
  std::string p = "Z:" + unixPath;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// The bytes are read as code page 932 whatever the system's own code page is. The first call only
// measures; as the length is passed, no terminator is counted or written.
std::wstring Wide(const std::string& ansi) {
  int n = MultiByteToWideChar(932, 0, ansi.data(), (int)ansi.size(), 0, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(932, 0, ansi.data(), (int)ansi.size(), &w[0], n);
  return w;
}

static Process StartWith(DWORD flags, const std::wstring& application, const std::wstring& commandLine,
                         const std::wstring& folder) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may change the command line in place, so it needs a writable copy.
  std::wstring line = commandLine;
  Process p;
  // No application: the command line names the program, as a shell starts it.
  if (CreateProcessW(application.empty() ? 0 : application.c_str(), &line[0], 0, 0, FALSE, flags, 0,
                     folder.empty() ? 0 : folder.c_str(), &si,
                     &pi)) {
    // The thread handle is kept only for a suspended start, where Resume needs it and closes it.
    if (flags & CREATE_SUSPENDED)
      p.thread = pi.hThread;
    else
      CloseHandle(pi.hThread);
    p.handle = pi.hProcess;
    p.id = pi.dwProcessId;
  }
  return p;
}

Process Start(const std::wstring& application, const std::wstring& commandLine, const std::wstring& folder) {
  return StartWith(0, application, commandLine, folder);
}

Process StartSuspended(const std::wstring& application, const std::wstring& commandLine,
                       const std::wstring& folder) {
  return StartWith(CREATE_SUSPENDED, application, commandLine, folder);
}

void Resume(Process& p) {
  // Clearing the thread below makes a second Resume, or one on a process started normally, do
  // nothing.
  if (!p.thread) return;
  ResumeThread(p.thread);
  CloseHandle(p.thread);
  p.thread = 0;
}

Process OfWindow(HWND window) {
  Process p;
  GetWindowThreadProcessId(window, &p.id);
  // These rights cover what the helpers do with the handle: SYNCHRONIZE for the wait, the query
  // right for the exit code and the parameters, VM_READ for reading memory. The caller closes it.
  p.handle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, p.id);
  return p;
}

// Returns -1 for a process without a handle and for a wait that runs out; the process is left
// running then.
int WaitForExit(const Process& p, int timeoutMs) {
  if (!p.handle || WaitForSingleObject(p.handle, timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(p.handle, &code);
  return (int)code;
}

// Clearing the handle makes a second Close harmless and a later WaitForExit return -1.
void Close(Process& p) {
  if (p.handle) CloseHandle(p.handle);
  p.handle = 0;
}

namespace {
struct Search {
  DWORD processId;
  std::vector<HWND> found;
};
BOOL CALLBACK Collect(HWND w, LPARAM lp) {
  Search* s = (Search*)lp;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // An id of 0 takes the windows of every process but this one, so the driver does not find its
  // own.
  if (s->processId ? pid == s->processId : pid != GetCurrentProcessId()) s->found.push_back(w);
  return TRUE;
}
}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId) {
  Search s{processId, {}};
  EnumWindows(Collect, (LPARAM)&s);
  return s.found;
}

// Looks at least once, even with a timeout of 0. Text can take up to a second for a window that
// does not answer, so the wait may last longer than timeoutMs; WaitForTitle avoids that.
HWND WaitForWindow(const std::wstring& title, DWORD processId, int timeoutMs) {
  DWORD start = GetTickCount();
  do {
    for (HWND w : TopLevelWindows(processId))
      if (IsWindowVisible(w) && Text(w) == title) return w;
    Sleep(50);
  } while ((int)(GetTickCount() - start) < timeoutMs);
  return 0;
}

std::string Utf8(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), 0, 0, 0, 0);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), &s[0], n, 0, 0);
  return s;
}

std::string DescribeScreen() {
  std::string s;
  for (HWND w : TopLevelWindows(0)) {
    if (!IsWindowVisible(w)) continue;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    s += "  [" + std::to_string(pid) + "] \"" + Utf8(Text(w)) + "\"";
    // Empty for windows without a message box's text control, which are then listed by title
    // alone.
    std::wstring box = MessageBoxText(w);
    if (!box.empty()) s += ": " + Utf8(box);
    s += "\n";
  }
  return s.empty() ? "  (no windows)\n" : s;
}

std::wstring Text(HWND window) {
  // A window whose thread waits (the main dialog while the DirectX set-up
  // runs) must not hang the driver: give up after a second.
  wchar_t buffer[4096];
  DWORD_PTR n = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, sizeof buffer / sizeof buffer[0], (LPARAM)buffer, SMTO_ABORTIFHUNG,
                           1000, &n))
    return L"<not answering>";
  // n is the number of characters copied, without the terminator.
  return std::wstring(buffer, n);
}

// Reads the title the system keeps, without a message to the window, so a busy thread does not
// delay it.
std::wstring Title(HWND window) {
  wchar_t title[1024] = L"";
  InternalGetWindowText(window, title, 1024);
  return title;
}

// Like WaitForWindow, but compares by Title, so it also finds a window whose thread is not
// answering messages.
HWND WaitForTitle(const std::wstring& title, DWORD processId, int timeoutMs) {
  DWORD start = GetTickCount();
  do {
    for (HWND w : TopLevelWindows(processId))
      if (IsWindowVisible(w) && Title(w) == title) return w;
    Sleep(50);
  } while ((int)(GetTickCount() - start) < timeoutMs);
  return 0;
}

std::wstring MessageBoxText(HWND box) {
  // The text of a message box is its control with the id 0xFFFF.
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? Text(text) : std::wstring();
}

// Posting returns at once. A sent click would wait for as long as the button's handler runs, for
// instance while it shows another box.
void Click(HWND dialog, int controlId) { PostMessageW(GetDlgItem(dialog, controlId), BM_CLICK, 0, 0); }
void Close(HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }

namespace {
typedef NTSTATUS(NTAPI* QueryProcess)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);

// s was copied from the other process, so s.Buffer is an address there and must not be followed
// here. Length counts bytes: 10 means 5 characters. An empty string succeeds without a read.
bool ReadUnicode(HANDLE process, const UNICODE_STRING& s, std::wstring* out) {
  out->assign(s.Length / 2, L'\0');
  SIZE_T got = 0;
  return s.Length == 0 || (ReadProcessMemory(process, s.Buffer, &(*out)[0], s.Length, &got) && got == s.Length);
}

// Follows two pointers through the other process's memory: the query gives the address of its PEB,
// and the PEB gives that of the parameters. The strings inside still point into that process, so
// ReadUnicode has to fetch them.
bool Parameters(const Process& p, RTL_USER_PROCESS_PARAMETERS* params) {
  QueryProcess query = (QueryProcess)GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess");
  PROCESS_BASIC_INFORMATION info = {};
  if (!query || query(p.handle, ProcessBasicInformation, &info, sizeof info, 0) != 0) return false;
  PEB peb;
  SIZE_T got = 0;
  if (!ReadProcessMemory(p.handle, info.PebBaseAddress, &peb, sizeof peb, &got)) return false;
  return ReadProcessMemory(p.handle, peb.ProcessParameters, params, sizeof *params, &got) != 0;
}
}  // namespace

std::wstring CommandLineOf(const Process& p) {
  RTL_USER_PROCESS_PARAMETERS params;
  std::wstring s;
  if (!Parameters(p, &params) || !ReadUnicode(p.handle, params.CommandLine, &s)) return L"<unreadable>";
  return s;
}

std::wstring ImagePathOf(const Process& p) {
  RTL_USER_PROCESS_PARAMETERS params;
  std::wstring s;
  if (!Parameters(p, &params) || !ReadUnicode(p.handle, params.ImagePathName, &s)) return L"<unreadable>";
  return s;
}

// Replaces an existing file. A short write counts as failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, 0);
  CloseHandle(f);
  return ok && written == bytes.size();
}

std::string ReadFileBytes(const std::string& path) {
  // Sharing write access lets a file be read while another process still has it open for writing,
  // provided that process shares reading.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0, OPEN_EXISTING, 0, 0);
  if (f == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof buffer, &got, 0) && got) bytes.append(buffer, got);
  CloseHandle(f);
  return bytes;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Returns an empty string on success, otherwise the source path that failed; the first failure
// stops the copying at every level. The result of CreateDirectoryA is not looked at, so an
// existing target folder is filled and its files of the same name are overwritten.
std::string CopyTree(const std::string& from, const std::string& to) {
  CreateDirectoryA(to.c_str(), 0);
  WIN32_FIND_DATAA f;
  HANDLE h = FindFirstFileA((from + "\\*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return from;
  std::string failed;
  do {
    std::string name = f.cFileName;
    if (name == "." || name == "..") continue;
    if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      failed = CopyTree(from + "\\" + name, to + "\\" + name);
    else if (!CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE))
      failed = from + "\\" + name;
  } while (failed.empty() && FindNextFileA(h, &f));
  FindClose(h);
  return failed;
}

std::string RegistryValue(const char* key, const char* name) {
  HKEY h;
  if (RegOpenKeyA(HKEY_CURRENT_USER, key, &h) != ERROR_SUCCESS) return "<no key>";
  char value[300];
  DWORD size = sizeof value;
  LONG r = RegQueryValueExA(h, name, 0, 0, (BYTE*)value, &size);
  RegCloseKey(h);
  // A stored string need not end in a zero, so the length is also limited by size. A value longer
  // than the buffer makes the query fail and reads as "<no value>".
  return r == ERROR_SUCCESS ? std::string(value, strnlen(value, size)) : "<no value>";
}

}  // namespace driver

namespace driver {

// CurrentDirectory.DosPath lies in the parameters' reserved words 5 and 6.
std::wstring CurrentFolderOf(const Process& p) {
  RTL_USER_PROCESS_PARAMETERS params;
  UNICODE_STRING folder;
  std::wstring s;
  if (!Parameters(p, &params)) return L"<unreadable>";
  // A UNICODE_STRING is as large as two pointers, which is why it fills two of these words.
  memcpy(&folder, &params.Reserved2[5], sizeof folder);
  if (!ReadUnicode(p.handle, folder, &s)) return L"<unreadable>";
  return s;
}

}  // namespace driver

#include <tlhelp32.h>

namespace driver {

std::vector<std::string> ModulePathsOf(const Process& p) {
  std::vector<std::string> paths;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, p.id);
  if (snapshot == INVALID_HANDLE_VALUE) return paths;
  MODULEENTRY32 module = {};
  // Module32First fails unless dwSize is set beforehand.
  module.dwSize = sizeof module;
  for (BOOL more = Module32First(snapshot, &module); more; more = Module32Next(snapshot, &module))
    paths.push_back(module.szExePath);
  CloseHandle(snapshot);
  return paths;
}

}  // namespace driver

namespace driver {

std::wstring RegistryText(HKEY root, const std::wstring& key, const std::wstring& name) {
  HKEY h;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return L"<no key>";
  wchar_t value[1024];
  DWORD size = sizeof value, type = 0;
  LONG r = RegQueryValueExW(h, name.c_str(), 0, &type, (BYTE*)value, &size);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS) return L"<no value>";
  if (type != REG_SZ && type != REG_EXPAND_SZ) return L"<not a text>";
  // size is in bytes and includes a terminator if one was stored. The zeros at the end are
  // dropped, so a text compares equal either way.
  std::wstring text(value, size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

bool SetRegistryText(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value) {
  HKEY h;
  if (RegCreateKeyExW(root, key.c_str(), 0, 0, 0, KEY_WRITE, 0, &h, 0) != ERROR_SUCCESS) return false;
  // The size is in bytes and includes the terminator: "ab" takes 6.
  LONG r = RegSetValueExW(h, name.c_str(), 0, REG_SZ, (const BYTE*)value.c_str(),
                          (DWORD)((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
  return r == ERROR_SUCCESS;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::wstring> FolderNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW f;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = f.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(h, &f));
  FindClose(h);
  // The order in which the file system lists names is not fixed; sorting makes two lists
  // comparable.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {
struct ChildSearch {
  const wchar_t* className;
  std::vector<HWND> found;
};
// Class names are compared without regard to case, as Windows itself does, so "button" finds
// "Button".
BOOL CALLBACK CollectChild(HWND w, LPARAM lp) {
  ChildSearch* s = (ChildSearch*)lp;
  wchar_t name[64] = L"";
  GetClassNameW(w, name, 64);
  if (lstrcmpiW(name, s->className) == 0) s->found.push_back(w);
  return TRUE;
}
}  // namespace

// EnumChildWindows also goes into children of children, so controls in nested windows are
// included.
std::vector<std::wstring> ChildTexts(HWND dialog, const wchar_t* className) {
  ChildSearch s{className, {}};
  EnumChildWindows(dialog, CollectChild, (LPARAM)&s);
  std::vector<std::wstring> texts;
  for (HWND w : s.found) texts.push_back(Text(w));
  return texts;
}

std::vector<std::wstring> ComboItems(HWND combo) {
  std::vector<std::wstring> items;
  DWORD_PTR count = 0;
  if (!SendMessageTimeoutW(combo, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 1000, &count)) return items;
  for (int i = 0; i < (int)count; ++i) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(combo, CB_GETLBTEXTLEN, i, 0, SMTO_ABORTIFHUNG, 1000, &length);
    // The reported length leaves out the terminator that CB_GETLBTEXT writes, hence one more
    // character; the resize takes it off again.
    std::wstring item(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(combo, CB_GETLBTEXT, i, (LPARAM)&item[0], SMTO_ABORTIFHUNG, 1000, &got);
    // An item that gives an error is kept as an empty string, so the later ones stay at their
    // index.
    item.resize(got == (DWORD_PTR)CB_ERR ? 0 : got);
    items.push_back(item);
  }
  return items;
}

}  // namespace driver
