/*
 * Decides once whether the UTF-16 functions can be used, and converts text to and from UTF-16 for
 * the calls that need it. Wide() returns a table of function pointers or null, and null tells
 * callers to use the ANSI functions. WideText carries text into a call and owns its buffer;
 * TextOfWide and CutTextOfWide bring results back, the first refusing what does not fit and the
 * second cutting it.
 */
#include "windows_wide.h"

#include <stdlib.h>
#include <string.h>

namespace {

// May be partly filled with nulls after a failed LookUp, so it is reached only through Wide().
WideCalls TheWideCalls;

// A library that is not loaded counts as a missing function: the pointer becomes null and the
// result 0.
template <typename F>
int Find(HMODULE module, const char* name, F* function) {
  *function = module ? (F)(void*)GetProcAddress(module, name) : 0;
  return *function != 0;
}

int LookUp(WideCalls* w) {
  // These calls load nothing, so a library absent at the first Wide() call leaves the program on
  // the ANSI functions for good.
  HMODULE kernel = GetModuleHandleA("kernel32.dll"), crt = GetModuleHandleA("msvcrt.dll");
  HMODULE user = GetModuleHandleA("user32.dll"), shell = GetModuleHandleA("shell32.dll");
  HMODULE registry = GetModuleHandleA("advapi32.dll");
  // Joined by & and not &&, so the lookups go on after a miss. One miss makes the whole result 0,
  // and users of the table need not test single pointers.
  return Find(kernel, "CreateDirectoryW", &w->CreateDirectoryW) &
         Find(kernel, "SetFileAttributesW", &w->SetFileAttributesW) & Find(kernel, "CopyFileW", &w->CopyFileW) &
         Find(kernel, "MoveFileW", &w->MoveFileW) & Find(kernel, "MoveFileExW", &w->MoveFileExW) &
         Find(kernel, "GetFileAttributesW", &w->GetFileAttributesW) & Find(kernel, "CreateFileW", &w->CreateFileW) &
         Find(kernel, "FindFirstFileW", &w->FindFirstFileW) & Find(kernel, "FindNextFileW", &w->FindNextFileW) &
         Find(kernel, "GetModuleFileNameW", &w->GetModuleFileNameW) &
         Find(kernel, "GetWindowsDirectoryW", &w->GetWindowsDirectoryW) &
         Find(kernel, "SetCurrentDirectoryW", &w->SetCurrentDirectoryW) &
         Find(kernel, "GetCurrentDirectoryW", &w->GetCurrentDirectoryW) &
         Find(kernel, "GetTempPathW", &w->GetTempPathW) & Find(kernel, "CreateProcessW", &w->CreateProcessW) &
         Find(kernel, "GetCommandLineW", &w->GetCommandLineW) & Find(crt, "_waccess", &w->_waccess) &
         Find(crt, "_wfopen", &w->_wfopen) & Find(crt, "_wremove", &w->_wremove) & Find(crt, "_wrmdir", &w->_wrmdir) &
         Find(crt, "_wopen", &w->_wopen) & Find(user, "MessageBoxW", &w->MessageBoxW) &
         Find(user, "SetWindowTextW", &w->SetWindowTextW) & Find(user, "SetDlgItemTextW", &w->SetDlgItemTextW) &
         Find(user, "GetDlgItemTextW", &w->GetDlgItemTextW) & Find(user, "SendMessageW", &w->SendMessageW) &
         Find(user, "DialogBoxParamW", &w->DialogBoxParamW) &
         Find(shell, "SHBrowseForFolderW", &w->SHBrowseForFolderW) &
         Find(shell, "SHGetPathFromIDListW", &w->SHGetPathFromIDListW) &
         Find(shell, "ShellExecuteExW", &w->ShellExecuteExW) & Find(registry, "RegOpenKeyW", &w->RegOpenKeyW) &
         Find(registry, "RegCreateKeyW", &w->RegCreateKeyW) & Find(registry, "RegQueryValueExW", &w->RegQueryValueExW) &
         Find(registry, "RegSetValueExW", &w->RegSetValueExW) & Find(registry, "RegDeleteValueW", &w->RegDeleteValueW) &
         Find(registry, "RegDeleteKeyW", &w->RegDeleteKeyW);
}

}  // namespace

const WideCalls* Wide() {
  static int looked;
  static const WideCalls* calls;
  if (!looked) {
    // Set before the lookup, so a failure is remembered too and not tried again.
    looked = 1;
    // Windows 98 has many of these names as stubs that fail: only the NT
    // family takes them.
    if ((GetVersion() & 0x80000000u) == 0 && LookUp(&TheWideCalls)) calls = &TheWideCalls;
  }
  return calls;
}

// Null text leaves text_ null and ok_ at 1, so an optional argument stays null and is no error.
WideText::WideText(const char* text, int shown) : text_(0), ok_(1) {
  if (!text) return;
  // A character takes at least one byte: as many units as bytes always fit.
  int size = (int)strlen(text) + 1;
  // Short text stays inside the object and text_ points into it, so a memberwise copy would point
  // at the first object's buffer.
  text_ = inline_;
  if (size > (int)(sizeof inline_ / sizeof inline_[0])) {
    text_ = (WCHAR*)malloc(size * sizeof(WCHAR));
    if (!text_) {
      text_ = inline_;
      // The size must shrink with the buffer, as it tells the conversion how many units it may
      // write.
      size = sizeof inline_ / sizeof inline_[0];
    }
  }
  WideUnit* out = (WideUnit*)text_;
  int n = shown ? WideFromShownText(text, out, size) : WideFromText(text, out, size);
  // Failed text is left empty, and ok_ tells it from text that was empty to begin with.
  if (n < 0) {
    ok_ = 0;
    out[0] = 0;
  }
}

WideText::~WideText() {
  if (text_ && text_ != inline_) free(text_);
}

int TextOfWide(const WCHAR* wide, char* out, int size) {
  int n = TextFromWide((const WideUnit*)wide, out, size);
  if (n < 0) {
    if (size > 0) out[0] = 0;
    return 0;
  }
  return n;
}

// Converts unit by unit, so a cut never splits the bytes of one unit. With size 6 and two bytes a
// unit, two units fit; the third would make 6 and leave no room for the zero.
int CutTextOfWide(const WCHAR* wide, char* out, int size) {
  if (size < 1) return 0;
  int length = 0;
  out[0] = 0;
  for (int i = 0; wide[i] != 0; ++i) {
    WCHAR unit[2] = {wide[i], 0};
    char bytes[kWideEscapeBytes + 1];
    int n = TextFromWide((const WideUnit*)unit, bytes, sizeof bytes);
    if (n < 0 || length + n >= size) break;
    memcpy(out + length, bytes, n);
    length += n;
  }
  out[length] = 0;
  return length;
}

// Counts units, not characters: a surrogate pair counts as two.
int WideLength(const WCHAR* wide) {
  int n = 0;
  while (wide[n] != 0) ++n;
  return n;
}
