/*
 * Answers questions about folders, versions, mutexes and file ownership with Windows calls, and
 * starts other programs. Where Wide() gives a table, paths go through UTF-16 and come back through
 * TextOfWide; otherwise the ANSI functions are called directly. A StartProgram refused for want of
 * elevation leaves a flag that StartNeedsElevation reports, so the caller can turn to
 * StartProgramElevated. One object, made by WindowsSystem, serves every caller and holds that flag
 * without a lock.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <shellapi.h>

#include "code_page.h"
#include "processes.h"
#include "version_info.h"
#include "windows_wide.h"

namespace {

class WindowsProcesses : public Processes {
 public:
  int GetModulePath(char* out, int size) override {
    if (const WideCalls* w = Wide()) {
      WCHAR wide[MAX_PATH];
      DWORD n = w->GetModuleFileNameW(0, wide, MAX_PATH);
      // A path that does not fit returns the buffer size, 260, so it gives 0 here and not a cut
      // name.
      return n > 0 && n < MAX_PATH ? TextOfWide(wide, out, size) : 0;
    }
    return (int)GetModuleFileNameA(0, out, size);
  }
  int GetWindowsFolder(char* out, int size) override {
    if (const WideCalls* w = Wide()) {
      WCHAR wide[MAX_PATH];
      UINT n = w->GetWindowsDirectoryW(wide, MAX_PATH);
      // When the buffer is too small the result is the size needed, which is above MAX_PATH and so
      // gives 0.
      return n > 0 && n < MAX_PATH ? TextOfWide(wide, out, size) : 0;
    }
    return (int)GetWindowsDirectoryA(out, size);
  }
  int SetCurrentFolder(const char* path) override {
    if (const WideCalls* w = Wide()) {
      WideText wide(path);
      return wide.ok() && w->SetCurrentDirectoryW(wide.get()) != 0;
    }
    return SetCurrentDirectoryA(path) != 0;
  }
  void Pause(int milliseconds) override { Sleep(milliseconds); }
  // On success both handles pass to the caller, who has to close them; on failure started is left
  // untouched.
  int StartProgram(const ProgramStart& s, StartedProgram* started) override {
    if (Wide()) return StartProgramWide(s, started);
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    memset(&info, 0, sizeof info);
    // CreateProcessA may write into the command line, so it gets a copy.
    char line[32768];
    char* commandLine = 0;
    if (s.commandLine) {
      size_t n = strlen(s.commandLine);
      // The zero needs a byte too, so 32767 characters are the most that fit.
      if (n >= sizeof line) return 0;
      memcpy(line, s.commandLine, n + 1);
      commandLine = line;
    }
    needsElevation_ = 0;
    if (!CreateProcessA(s.application, commandLine, 0, 0, s.inheritHandles, s.creationFlags, 0,
                        s.currentFolder, &startup, &info)) {
      // Read straight after the failed call, before another Windows call can overwrite the error.
      needsElevation_ = GetLastError() == kErrorElevationRequired;
      return 0;
    }
    started->process = info.hProcess;
    started->thread = info.hThread;
    return 1;
  }
  void WaitForProgram(void* process) override { WaitForSingleObject(process, INFINITE); }
  // The :: matters: a plain CloseHandle would name this method and call itself without end.
  void CloseHandle(void* handle) override { ::CloseHandle(handle); }
  void ExitNow(int code) override { ExitProcess(code); }
  // Runs the atexit functions and global destructors first, where ExitNow goes straight to
  // ExitProcess.
  void ExitNormally(int code) override { exit(code); }
  // Opens the mutex only to see that it exists, and closes the handle so that the check does not
  // keep it alive.
  int MutexExists(const char* name) override {
    // The mutex's name is plain ASCII: the ANSI call names the same one everywhere.
    HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    // Another user's mutex is there all the same.
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    ::CloseHandle(h);
    return 1;
  }
  // Null with existed at 1 means the name is taken by a mutex this user may not open; null with
  // existed at 0 is any other failure.
  void* CreateNamedMutex(const char* name, int* existed) override {
    SetLastError(0);  // not every system clears it when the mutex is new
    HANDLE h = CreateMutexA(0, FALSE, name);
    // Needed after success as well: CreateMutexA returns a handle to a mutex that was already
    // there, and only the error tells.
    DWORD error = GetLastError();
    *existed = h ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
    return h;
  }
  void ReleaseNamedMutex(void* mutex) override { ReleaseMutex(mutex); }

  int IsWindows2000OrLater() override {
    DWORD version = GetVersion();
    // The high bit marks the Windows 98 family and the low byte is the major version. Windows 2000
    // has 5 with the bit clear and passes; NT 4 has 4 and ME has the bit set, so both give 0.
    return !(version & 0x80000000u) && (version & 0xFF) >= 5;
  }
  int RightsMayRefuse() override { return IsWindows2000OrLater(); }
  unsigned ProcessId() override { return GetCurrentProcessId(); }
  int GetCurrentFolder(char* out, int size) override {
    if (const WideCalls* w = Wide()) {
      WCHAR wide[MAX_PATH];
      DWORD n = w->GetCurrentDirectoryW(MAX_PATH, wide);
      return n > 0 && n < MAX_PATH ? TextOfWide(wide, out, size) : 0;
    }
    DWORD n = GetCurrentDirectoryA(size, out);
    // A folder that does not fit makes the call return the size it needs, which is more than size,
    // so it gives 0.
    return n > 0 && (int)n < size ? (int)n : 0;
  }
  int GetUserTempFolder(char* out, int size) override {
    if (const WideCalls* w = Wide()) {
      // One unit more than the other buffers, because this path ends in a backslash: 260 units and
      // the zero fit, hence the <= below.
      WCHAR wide[MAX_PATH + 1];
      DWORD n = w->GetTempPathW(MAX_PATH + 1, wide);
      return n > 0 && n <= MAX_PATH ? TextOfWide(wide, out, size) : 0;
    }
    DWORD n = GetTempPathA(size, out);
    return n > 0 && (int)n < size ? (int)n : 0;
  }
  int GetUserProgramsFolder(char* out, int size) override;
  int GetProgramVersion(char* out, int size) override;
  // Writes the local date as eight digits and a zero, so out needs nine bytes. Padding turns month
  // 4 into 04, which makes such texts sort by date.
  void GetToday(char* out) override {
    SYSTEMTIME t;
    GetLocalTime(&t);
    snprintf(out, 9, "%04u%02u%02u", (unsigned)t.wYear % 10000u, (unsigned)t.wMonth, (unsigned)t.wDay);
  }
  int StartNeedsElevation() override { return needsElevation_; }
  int IsOwnFile(const char* path) override;
  // Goes through the shell, which can ask the user for elevation where CreateProcess just fails.
  // No verb is set, so the shell takes its default. The caller has to close the process handle,
  // and gets 0 if the user declines.
  int StartProgramElevated(const char* program, const char* folder, void** process) override {
    if (const WideCalls* w = Wide()) {
      WideText wideProgram(program), wideFolder(folder);
      if (!wideProgram.ok() || !wideFolder.ok()) return 0;
      SHELLEXECUTEINFOW info;
      memset(&info, 0, sizeof info);
      info.cbSize = sizeof info;
      // Without this flag hProcess stays null and there would be nothing to wait for.
      info.fMask = SEE_MASK_NOCLOSEPROCESS;
      info.lpFile = wideProgram.get();
      info.lpDirectory = wideFolder.get();
      info.nShow = SW_SHOWNORMAL;
      // The shell can succeed without a new process, for example by handing the file to a running
      // one; that counts as failure here.
      if (!w->ShellExecuteExW(&info) || !info.hProcess) return 0;
      *process = info.hProcess;
      return 1;
    }
    SHELLEXECUTEINFOA info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = program;
    info.lpDirectory = folder;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info) || !info.hProcess) return 0;
    *process = info.hProcess;
    return 1;
  }

 private:
  // The UTF-16 twin of StartProgram. A null member of s stays null with ok() true, so
  // CreateProcessW applies its own defaults.
  int StartProgramWide(const ProgramStart& s, StartedProgram* started) {
    const WideCalls* w = Wide();
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    memset(&info, 0, sizeof info);
    // CreateProcessW may write into the command line: WideText's is its own.
    WideText application(s.application), commandLine(s.commandLine), folder(s.currentFolder);
    // Cleared before the first return, so text that cannot be converted is not taken for a want of
    // elevation.
    needsElevation_ = 0;
    if (!application.ok() || !commandLine.ok() || !folder.ok()) return 0;
    if (s.commandLine && strlen(s.commandLine) >= 32768) return 0;  // as CreateProcessA refuses
    if (!w->CreateProcessW(application.get(), (LPWSTR)commandLine.get(), 0, 0, s.inheritHandles, s.creationFlags, 0,
                           folder.get(), &startup, &info)) {
      needsElevation_ = GetLastError() == kErrorElevationRequired;
      return 0;
    }
    started->process = info.hProcess;
    started->thread = info.hThread;
    return 1;
  }
  static const DWORD kErrorElevationRequired = 740;
  // Becomes 1 when CreateProcess fails with error 740; both start methods clear it just before
  // they call.
  int needsElevation_ = 0;
};

// Looked up at run time: Windows 98 and ME have no file owners, and their
// advapi32 lacks or stubs these.
int WindowsProcesses::IsOwnFile(const char* path) {
  // Gives 1 when the file's owner is this user or the owner that this process's token gives to new
  // files. A failed lookup or query counts as not own.
  typedef BOOL(WINAPI * GetFileSecurityFn)(LPCWSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, DWORD, LPDWORD);
  typedef BOOL(WINAPI * GetOwnerFn)(PSECURITY_DESCRIPTOR, PSID*, LPBOOL);
  typedef BOOL(WINAPI * OpenTokenFn)(HANDLE, DWORD, PHANDLE);
  typedef BOOL(WINAPI * GetTokenInformationFn)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
  typedef BOOL(WINAPI * EqualSidFn)(PSID, PSID);
  if (GetVersion() & 0x80000000u) return 1;
  // Finds the library only if it is already loaded, and takes no reference that would need
  // releasing.
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  if (!advapi) return 0;
  GetFileSecurityFn getFileSecurity = (GetFileSecurityFn)(void*)GetProcAddress(advapi, "GetFileSecurityW");
  GetOwnerFn getOwner = (GetOwnerFn)(void*)GetProcAddress(advapi, "GetSecurityDescriptorOwner");
  OpenTokenFn openToken = (OpenTokenFn)(void*)GetProcAddress(advapi, "OpenProcessToken");
  GetTokenInformationFn getTokenInformation =
      (GetTokenInformationFn)(void*)GetProcAddress(advapi, "GetTokenInformation");
  EqualSidFn equalSid = (EqualSidFn)(void*)GetProcAddress(advapi, "EqualSid");
  if (!getFileSecurity || !getOwner || !openToken || !getTokenInformation || !equalSid) return 0;
  // getOwner returns a pointer into this buffer, so it must stay unchanged until both comparisons
  // are done. It is static, like the two below, so two threads must not be in here at once.
  static DWORD descriptor[1024];  // DWORDs: the structure's alignment
  // TOKEN_USER holds only a pointer; the SID itself is written behind it in the same buffer, which
  // is why the union makes room for 1024 bytes.
  static union {
    TOKEN_USER token;
    DWORD room[256];
  } user;
  static union {
    TOKEN_OWNER token;
    DWORD room[256];
  } owner;
  DWORD needed = 0;
  PSID fileOwner = 0;
  BOOL defaulted = FALSE;
  WideText widePath(path);  // NT only: a path of any name
  if (!widePath.ok() || !getFileSecurity(widePath.get(), OWNER_SECURITY_INFORMATION, descriptor, sizeof descriptor, &needed) ||
      !getOwner(descriptor, &fileOwner, &defaulted) || !fileOwner)
    return 0;
  HANDLE token;
  if (!openToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
  int own = 0;
  if (getTokenInformation(token, TokenUser, &user, sizeof user, &needed))
    own = equalSid(fileOwner, user.token.User.Sid) != 0;
  // Files made by an administrator may belong to the Administrators group and not to the user; the
  // token's default owner covers that case.
  if (!own && getTokenInformation(token, TokenOwner, &owner, sizeof owner, &needed))
    own = equalSid(fileOwner, owner.token.Owner) != 0;
  ::CloseHandle(token);
  return own;
}

// Appends a backslash unless the text's last character is one; 0 when it does not fit.
static int EndWithBackslash(char* out, int length, int size) {
  // Walks by whole characters from the start, because the second byte of a double-byte character
  // can equal a backslash: in Shift-JIS, 0x95 0x5C is one character.
  int lastIsBackslash = 0;
  for (int i = 0; i < length; i += CharacterLength(out + i))
    lastIsBackslash = out[i] == '\\';
  if (lastIsBackslash) return length;
  // Room for the backslash and the zero: with size 260 a length of 258 still fits, 259 does not.
  if (length + 2 > size) return 0;
  out[length++] = '\\';
  out[length] = 0;
  return length;
}

// Both lookups are made at run time: Windows 98 has neither function, and
// only Windows 7 and later know the per-user programs folder.
int WindowsProcesses::GetProgramVersion(char* out, int size) {
  // Module 0 is the running program itself. Memory from LoadResource and LockResource needs no
  // freeing.
  HRSRC found = FindResourceA(0, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));  // RT_VERSION
  HGLOBAL loaded = found ? LoadResource(0, found) : 0;
  const void* block = loaded ? LockResource(loaded) : 0;
  unsigned short text[64];
  int units = block ? VersionInfoString(block, SizeofResource(0, found), "ProductVersion", text, 64) : -1;
  if (units <= 0 || size < 2) return 0;
  // In the installer's own text, as every other value the entry writes.
  if (Wide()) return TextOfWide((const WCHAR*)text, out, size);
  // Given a count of units, the call writes no zero, so one byte is held back for the line below
  // that adds it.
  int length = WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)text, units, out, size - 1, 0, 0);
  if (length <= 0) return 0;
  out[length] = 0;
  return length;
}

// Asks for the per-user programs folder, creating it if needed, and otherwise composes Programs
// under the local application data folder without creating it. The result ends in a backslash; 0
// means failure or too little room.
int WindowsProcesses::GetUserProgramsFolder(char* out, int size) {
  typedef HRESULT(WINAPI * GetKnownFolderFn)(const GUID*, DWORD, HANDLE, wchar_t**);
  typedef HRESULT(WINAPI * GetFolderFn)(HWND, int, HANDLE, DWORD, char*);
  typedef void(WINAPI * FreeFn)(void*);
  static const GUID kUserProgramFiles = {0x5CD7AEE2, 0x2219, 0x4A67, {0xB8, 0x5D, 0x6C, 0x9C, 0xE1, 0x56, 0x60, 0xCB}};
  const DWORD kCreate = 0x00008000;  // KF_FLAG_CREATE
  const int kLocalAppData = 0x001C;  // CSIDL_LOCAL_APPDATA
  HMODULE shell = GetModuleHandleA("shell32.dll");
  if (!shell) return 0;
  GetKnownFolderFn known = (GetKnownFolderFn)(void*)GetProcAddress(shell, "SHGetKnownFolderPath");
  HMODULE ole = GetModuleHandleA("ole32.dll");
  FreeFn freeTask = ole ? (FreeFn)(void*)GetProcAddress(ole, "CoTaskMemFree") : 0;
  wchar_t* wide = 0;
  // Asked only when CoTaskMemFree was found too, since the returned text must be freed with it.
  if (known && freeTask && known(&kUserProgramFiles, kCreate, 0, &wide) == S_OK && wide) {
    // Converted as every other path is, where the wide functions take it.
    int n = Wide() ? TextOfWide(wide, out, size) : WideCharToMultiByte(CP_ACP, 0, wide, -1, out, size, 0, 0) - 1;
    freeTask(wide);
    // The ANSI conversion counts the zero, so one was taken off: its failure is -1 and, like 0,
    // moves on to the fallback.
    if (n > 0) return EndWithBackslash(out, n, size);
  }
  char local[MAX_PATH];
  if (Wide()) {
    typedef HRESULT(WINAPI * GetFolderWideFn)(HWND, int, HANDLE, DWORD, wchar_t*);
    GetFolderWideFn folder = (GetFolderWideFn)(void*)GetProcAddress(shell, "SHGetFolderPathW");
    wchar_t wideLocal[MAX_PATH];
    if (!folder || folder(0, kLocalAppData, 0, 0, wideLocal) != S_OK) return 0;
    if (!TextOfWide(wideLocal, local, sizeof local)) return 0;
  } else {
    GetFolderFn folder = (GetFolderFn)(void*)GetProcAddress(shell, "SHGetFolderPathA");
    if (!folder || folder(0, kLocalAppData, 0, 0, local) != S_OK) return 0;
  }
  int n = EndWithBackslash(local, lstrlenA(local), sizeof local);
  // The sizeof is 10, nine characters and the zero: with n at 30, size must be at least 40.
  if (n == 0 || n + (int)sizeof "Programs\\" > size) return 0;
  return snprintf(out, size, "%sPrograms\\", local);
}

}  // namespace

Processes* WindowsSystem() {
  // Never destroyed: global destructors that run at exit still use it.
  static WindowsProcesses* system = new WindowsProcesses;
  return system;
}
