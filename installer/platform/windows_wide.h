// Windows NT's own text is UTF-16: there the installer calls the wide ("W")
// functions with its Shift-JIS text converted by code page 932's table
// (wide_text.h), so that names and messages come out right whatever the
// system's code page is. Windows 98 and ME keep the ANSI functions and the
// bytes as they are. The wide functions are looked up at run time: the
// program imports only what Windows 98 has.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <stdio.h>

#include "wide_text.h"

struct WideCalls {
  // kernel32
  BOOL(WINAPI* CreateDirectoryW)(LPCWSTR, LPSECURITY_ATTRIBUTES);
  BOOL(WINAPI* SetFileAttributesW)(LPCWSTR, DWORD);
  BOOL(WINAPI* CopyFileW)(LPCWSTR, LPCWSTR, BOOL);
  BOOL(WINAPI* MoveFileW)(LPCWSTR, LPCWSTR);
  BOOL(WINAPI* MoveFileExW)(LPCWSTR, LPCWSTR, DWORD);
  DWORD(WINAPI* GetFileAttributesW)(LPCWSTR);
  HANDLE(WINAPI* CreateFileW)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  HANDLE(WINAPI* FindFirstFileW)(LPCWSTR, LPWIN32_FIND_DATAW);
  BOOL(WINAPI* FindNextFileW)(HANDLE, LPWIN32_FIND_DATAW);
  DWORD(WINAPI* GetModuleFileNameW)(HMODULE, LPWSTR, DWORD);
  UINT(WINAPI* GetWindowsDirectoryW)(LPWSTR, UINT);
  BOOL(WINAPI* SetCurrentDirectoryW)(LPCWSTR);
  DWORD(WINAPI* GetCurrentDirectoryW)(DWORD, LPWSTR);
  DWORD(WINAPI* GetTempPathW)(DWORD, LPWSTR);
  BOOL(WINAPI* CreateProcessW)
  (LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW,
   LPPROCESS_INFORMATION);
  LPWSTR(WINAPI* GetCommandLineW)();
  // msvcrt: the same run-time library calls as on Windows 98, for their errno
  int(__cdecl* _waccess)(const wchar_t*, int);
  FILE*(__cdecl* _wfopen)(const wchar_t*, const wchar_t*);
  int(__cdecl* _wremove)(const wchar_t*);
  int(__cdecl* _wrmdir)(const wchar_t*);
  int(__cdecl* _wopen)(const wchar_t*, int, ...);
  // user32
  int(WINAPI* MessageBoxW)(HWND, LPCWSTR, LPCWSTR, UINT);
  BOOL(WINAPI* SetWindowTextW)(HWND, LPCWSTR);
  BOOL(WINAPI* SetDlgItemTextW)(HWND, int, LPCWSTR);
  UINT(WINAPI* GetDlgItemTextW)(HWND, int, LPWSTR, int);
  LRESULT(WINAPI* SendMessageW)(HWND, UINT, WPARAM, LPARAM);
  INT_PTR(WINAPI* DialogBoxParamW)(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM);
  // shell32
  LPITEMIDLIST(WINAPI* SHBrowseForFolderW)(LPBROWSEINFOW);
  BOOL(WINAPI* SHGetPathFromIDListW)(LPCITEMIDLIST, LPWSTR);
  BOOL(WINAPI* ShellExecuteExW)(SHELLEXECUTEINFOW*);
  // advapi32
  LONG(WINAPI* RegOpenKeyW)(HKEY, LPCWSTR, PHKEY);
  LONG(WINAPI* RegCreateKeyW)(HKEY, LPCWSTR, PHKEY);
  LONG(WINAPI* RegQueryValueExW)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
  LONG(WINAPI* RegSetValueExW)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);
  LONG(WINAPI* RegDeleteValueW)(HKEY, LPCWSTR);
  LONG(WINAPI* RegDeleteKeyW)(HKEY, LPCWSTR);
};

// The wide functions, or 0 on Windows 98 and ME (GetVersion's top bit set),
// and wherever one of them is missing: then every call stays ANSI. Decided
// once, at the first call.
const WideCalls* Wide();

// A text of the installer as a wide function takes it; 0 stays 0. Long texts
// (the install notes) get a buffer of their own from the heap.
class WideText {
 public:
  // shown: a text only shown, where bytes that are no character show as a
  // dot; otherwise (a path, a name) such bytes leave ok() 0 and an empty text.
  explicit WideText(const char* text, int shown = 0);
  ~WideText();
  const WCHAR* get() const { return text_; }
  int ok() const { return ok_; }

 private:
  WideText(const WideText&);
  void operator=(const WideText&);
  WCHAR inline_[MAX_PATH + 1];
  WCHAR* text_;
  int ok_;
};

// The same for a text the user gave (a picked or typed folder): one too
// long for size bytes comes back cut at a character, size - 1 bytes long,
// which every path check then refuses as too long rather than as another
// folder's name; never half a character or half an escape.
int CutTextOfWide(const WCHAR* wide, char* out, int size);

// Units before the zero unit (lstrlenW, which the program does not import).
int WideLength(const WCHAR* wide);

// The installer's text of what a wide function gave: its length, or 0 when
// it does not fit in size bytes (out is then empty).
int TextOfWide(const WCHAR* wide, char* out, int size);
