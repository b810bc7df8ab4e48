/*
 * Gives the game one set of file, window and text calls that take Shift-JIS, and carries them out
 * with the wide functions on the NT line of Windows and with the ANSI ones elsewhere. WideSystem
 * decides this once and the wrappers follow its answer. A GamePath is therefore filled in only one
 * of its two forms, and the functions that read it pick the same form. Text for the wide functions
 * goes through ShiftJisToWide into buffers on the stack.
 */
#include "system_text.h"

#include <string.h>

#include "shift_jis.h"

namespace {

// Size of the buffers for converted text, the ending zero included. Longer text is shown cut, not
// refused.
enum { kTextUnits = 1024 };

int IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The wide functions, looked up at run time: the program must load on a
// Windows 98 whose system files lack some of them.
struct WideFunctions {
  DWORD(WINAPI* GetModuleFileNameW)(HMODULE, LPWSTR, DWORD);
  HANDLE(WINAPI* CreateFileW)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  DWORD(WINAPI* GetFileAttributesW)(LPCWSTR);
  HMODULE(WINAPI* LoadLibraryW)(LPCWSTR);
  ATOM(WINAPI* RegisterClassW)(const WNDCLASSW*);
  HWND(WINAPI* CreateWindowExW)(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID);
  LRESULT(WINAPI* DefWindowProcW)(HWND, UINT, WPARAM, LPARAM);
  BOOL(WINAPI* SetWindowTextW)(HWND, LPCWSTR);
  BOOL(WINAPI* PeekMessageW)(LPMSG, HWND, UINT, UINT, UINT);
  LRESULT(WINAPI* DispatchMessageW)(const MSG*);
  int(WINAPI* MessageBoxW)(HWND, LPCWSTR, LPCWSTR, UINT);
  int(WINAPI* DrawTextW)(HDC, LPCWSTR, int, LPRECT, UINT);
  int(__cdecl* wsprintfW)(LPWSTR, LPCWSTR, ...);
  HFONT(WINAPI* CreateFontW)(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, LPCWSTR);
};
// These pointers may be called only after WideSystem has given 1; before that some or all are
// null.
WideFunctions W;
int Wide = -1;  // not yet known

// Gives 1 only when the address was found, so that lookups can be chained with &&. A null module
// counts as not found.
template <typename F>
int Find(HMODULE module, const char* name, F* function) {
  *function = module ? (F)(void*)GetProcAddress(module, name) : 0;
  return *function != 0;
}

int FindWideFunctions() {
  // No library is loaded here and none needs freeing: the program's own imports already hold these
  // three.
  const HMODULE kernel = GetModuleHandleA("kernel32.dll"), user = GetModuleHandleA("user32.dll"),
                gdi = GetModuleHandleA("gdi32.dll");
  return Find(kernel, "GetModuleFileNameW", &W.GetModuleFileNameW) && Find(kernel, "CreateFileW", &W.CreateFileW) &&
         Find(kernel, "GetFileAttributesW", &W.GetFileAttributesW) && Find(kernel, "LoadLibraryW", &W.LoadLibraryW) &&
         Find(user, "RegisterClassW", &W.RegisterClassW) && Find(user, "CreateWindowExW", &W.CreateWindowExW) &&
         Find(user, "DefWindowProcW", &W.DefWindowProcW) && Find(user, "SetWindowTextW", &W.SetWindowTextW) &&
         Find(user, "PeekMessageW", &W.PeekMessageW) &&
         Find(user, "DispatchMessageW", &W.DispatchMessageW) && Find(user, "MessageBoxW", &W.MessageBoxW) &&
         Find(user, "DrawTextW", &W.DrawTextW) && Find(user, "wsprintfW", &W.wsprintfW) &&
         Find(gdi, "CreateFontW", &W.CreateFontW);
}

int WideLength(const wchar_t* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

int WideSystem() {
  // The top bit of GetVersion is clear on the NT line and set on Windows 95, 98 and Me. A single
  // missing function also gives 0, so that the program never mixes wide and ANSI calls. The answer
  // replaces the -1 and stays for the whole run.
  if (Wide < 0) Wide = (GetVersion() & 0x80000000u) == 0 && FindWideFunctions();
  return Wide;
}

// Converts one character at a time and always ends out with a zero; 0 means that the text was cut.
// capacity counts that zero and must be at least 1. With capacity 4, "abcd" is stored as "abc": at
// the d, n is 3 and 3 + 1 reaches 4.
int ShiftJisToWide(const char* text, wchar_t* out, int capacity) {
  int n = 0;
  for (const char* p = text; *p;) {
    unsigned short unit = 0;
    int taken = ShiftJisDecodeChar(p, &unit);
    if (taken == 0) {
      // An undecodable character becomes U+FFFD, the replacement character. A lead byte takes its
      // partner with it, but at the end of the text only one byte is skipped, or p would step over
      // the zero that ends the loop.
      unit = 0xFFFD;
      taken = ShiftJisIsLeadByte((unsigned char)p[0]) && p[1] ? 2 : 1;
    }
    if (n + 1 >= capacity) {
      out[n] = 0;
      return 0;
    }
    out[n++] = (wchar_t)unit;
    p += taken;
  }
  out[n] = 0;
  return 1;
}

// Cuts the program's path after its last separator and keeps the separator, so that JoinPath can
// append a name directly: C:\game\play.exe becomes C:\game\.
int ProgramFolder(GamePath* folder) {
  memset(folder, 0, sizeof *folder);
  if (WideSystem()) {
    DWORD n = W.GetModuleFileNameW(0, folder->wide, MAX_PATH);
    // A result as large as the buffer means that the path did not fit.
    if (n == 0 || n >= MAX_PATH) return 0;
    wchar_t* cut = folder->wide;
    for (wchar_t* p = folder->wide; *p; ++p)
      if (IsSeparator(*p)) cut = p + 1;
    *cut = 0;
    return 1;
  }
  DWORD n = GetModuleFileNameA(0, folder->ansi, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 0;
  // Character by character: a trail byte 0x5C is no separator.
  char* cut = folder->ansi;
  for (char* p = folder->ansi; *p; p = CharNextA(p))
    if (*p == '\\') cut = p + 1;
  *cut = 0;
  return 1;
}

// Finds the file name by skipping as many characters as folder holds, so folder must come from
// ProgramFolder. For C:\game\play.exe the folder has 8 characters, the rest is play.exe, and
// cutting at the last dot leaves play.
void ProgramName(const GamePath& folder, char* name, int size) {
  name[0] = 0;
  if (size <= 0) return;
  if (WideSystem()) {
    wchar_t path[MAX_PATH];
    DWORD n = W.GetModuleFileNameW(0, path, MAX_PATH);
    if (n >= MAX_PATH) n = 0;
    path[n] = 0;
    const wchar_t* start = path + WideLength(folder.wide);
    // Starts at the end of the name, so a name without a dot is kept whole.
    const wchar_t* end = start + WideLength(start);
    for (const wchar_t* p = start; *p; ++p)
      if (*p == L'.') end = p;
    int out = 0;
    for (const wchar_t* p = start; p < end; ++p) {
      char bytes[2];
      int length = ShiftJisEncodeChar((unsigned short)*p, bytes);
      // A character that Shift-JIS lacks is written as a question mark.
      if (length == 0) {
        bytes[0] = '?';
        length = 1;
      }
      // Keeps room for the zero and never splits a double-byte character: with size 4 and 2 bytes
      // written, another 2 would reach 4, so the name ends there.
      if (out + length >= size) break;
      memcpy(name + out, bytes, length);
      out += length;
    }
    name[out] = 0;
    return;
  }
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(0, path, sizeof path);
  if (n >= sizeof path) n = 0;
  path[n] = 0;
  lstrcpynA(name, path + lstrlenA(folder.ansi), size);
  char* dot = 0;
  for (char* p = name; *p; p = CharNextA(p))
    if (*p == '.') dot = p;
  if (dot) *dot = 0;
}

// Adds no separator, since folder ends in one. Both branches give 0 when the path and its zero
// exceed MAX_PATH, which is 260: after a folder of 250 characters a name of 9 fits and one of 10
// does not.
int JoinPath(const GamePath& folder, const char* name, GamePath* path) {
  memset(path, 0, sizeof *path);
  if (WideSystem()) {
    const int length = WideLength(folder.wide);
    memcpy(path->wide, folder.wide, length * sizeof(wchar_t));
    return ShiftJisToWide(name, path->wide + length, MAX_PATH - length);
  }
  if (lstrlenA(folder.ansi) + lstrlenA(name) >= MAX_PATH) return 0;
  lstrcpyA(path->ansi, folder.ansi);
  lstrcatA(path->ansi, name);
  return 1;
}

// The caller closes the handle; failure gives INVALID_HANDLE_VALUE, not 0. While it is open,
// others may read the file but not write to it.
HANDLE OpenForReading(const GamePath& path) {
  return WideSystem() ? W.CreateFileW(path.wide, GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, 0, 0)
                      : CreateFileA(path.ansi, GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, 0, 0);
}

// A folder of that name counts as existing too.
int PathExists(const GamePath& path) {
  const DWORD attributes = WideSystem() ? W.GetFileAttributesW(path.wide) : GetFileAttributesA(path.ansi);
  return attributes != INVALID_FILE_ATTRIBUTES;
}

// LoadPlugIn reads GetLastError right after this, so no other system call should come between the
// load and the return.
HMODULE LoadLibraryAt(const GamePath& path) {
  return WideSystem() ? W.LoadLibraryW(path.wide) : LoadLibraryA(path.ansi);
}

// A class registered with the wide function makes Unicode windows, so its messages must also be
// fetched, dispatched and defaulted by the wide functions. The wrappers below see to that by
// asking WideSystem as well.
ATOM RegisterGameClass(WNDPROC procedure, HINSTANCE instance, const char* className) {
  if (WideSystem()) {
    wchar_t name[64];
    ShiftJisToWide(className, name, 64);
    WNDCLASSW c;
    memset(&c, 0, sizeof c);
    c.lpfnWndProc = procedure;
    c.hInstance = instance;
    c.hCursor = LoadCursorA(0, (LPCSTR)IDC_ARROW);
    c.hIcon = LoadIconA(0, (LPCSTR)IDI_APPLICATION);
    c.lpszClassName = name;
    return W.RegisterClassW(&c);
  }
  WNDCLASSA c;
  memset(&c, 0, sizeof c);
  c.lpfnWndProc = procedure;
  c.hInstance = instance;
  c.hCursor = LoadCursorA(0, (LPCSTR)IDC_ARROW);
  c.hIcon = LoadIconA(0, (LPCSTR)IDI_APPLICATION);
  c.lpszClassName = className;
  return RegisterClassA(&c);
}

HWND CreateGameWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                      HINSTANCE instance) {
  if (WideSystem()) {
    wchar_t name[64], text[kTextUnits];
    // Converted with the same limit as in RegisterGameClass, so that both arrive at the same class
    // name.
    ShiftJisToWide(className, name, 64);
    ShiftJisToWide(title, text, kTextUnits);
    return W.CreateWindowExW(0, name, text, style, x, y, width, height, 0, 0, instance, 0);
  }
  return CreateWindowExA(0, className, title, style, x, y, width, height, 0, 0, instance, 0);
}

// Has to match how the class was registered: messages such as WM_SETTEXT carry text in the
// window's own form, and the other function would misread it.
LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return WideSystem() ? W.DefWindowProcW(window, message, wParam, lParam)
                      : DefWindowProcA(window, message, wParam, lParam);
}

// Empties the queue and returns without waiting. quit is set when WM_QUIT turns up but never
// cleared here, so the caller must give it a starting value.
void PumpWindowMessages(int* quit) {
  const int wide = WideSystem();
  MSG message;
  while (wide ? W.PeekMessageW(&message, 0, 0, 0, PM_REMOVE) : PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      *quit = 1;
      continue;
    }
    TranslateMessage(&message);
    if (wide)
      W.DispatchMessageW(&message);
    else
      DispatchMessageA(&message);
  }
}

void SetGameTitle(HWND window, const char* title) {
  if (WideSystem()) {
    wchar_t text[kTextUnits];
    ShiftJisToWide(title, text, kTextUnits);
    W.SetWindowTextW(window, text);
    return;
  }
  SetWindowTextA(window, title);
}

int ShowMessage(HWND owner, const char* text, const char* title, UINT flags) {
  if (WideSystem()) {
    wchar_t wideText[kTextUnits], wideTitle[128];
    ShiftJisToWide(text, wideText, kTextUnits);
    ShiftJisToWide(title, wideTitle, 128);
    return W.MessageBoxW(owner, wideText, wideTitle, flags);
  }
  return MessageBoxA(owner, text, title, flags);
}

// The path goes into the format in its own form, so the wide branch keeps characters that
// Shift-JIS cannot express. The placeholders must match the arguments: path, line and detail when
// line is above 0, path and detail when only detail is given, else the path alone.
// kScriptFaultAtLine, kScriptFault and kScriptUnreadable have these three shapes.
int ShowPathMessage(HWND owner, const char* format, const GamePath& path, int line, const char* detail,
                    const char* title, UINT flags) {
  if (WideSystem()) {
    // wsprintf writes at most 1024 units.
    wchar_t wideFormat[256], wideDetail[512], text[kTextUnits], wideTitle[128];
    ShiftJisToWide(format, wideFormat, 256);
    ShiftJisToWide(detail ? detail : "", wideDetail, 512);
    ShiftJisToWide(title, wideTitle, 128);
    if (line > 0)
      W.wsprintfW(text, wideFormat, path.wide, line, wideDetail);
    else if (detail)
      W.wsprintfW(text, wideFormat, path.wide, wideDetail);
    else
      W.wsprintfW(text, wideFormat, path.wide);
    return W.MessageBoxW(owner, text, wideTitle, flags);
  }
  char text[kTextUnits];
  if (line > 0)
    wsprintfA(text, format, path.ansi, line, detail);
  else if (detail)
    wsprintfA(text, format, path.ansi, detail);
  else
    wsprintfA(text, format, path.ansi);
  return MessageBoxA(owner, text, title, flags);
}

// Gives the height of the text. With DT_CALCRECT in format, box is resized to fit and nothing is
// drawn.
int DrawSceneText(HDC dc, const char* text, RECT* box, UINT format) {
  if (WideSystem()) {
    wchar_t wide[kTextUnits];
    ShiftJisToWide(text, wide, kTextUnits);
    return W.DrawTextW(dc, wide, -1, box, format);
  }
  return DrawTextA(dc, text, -1, box, format);
}

// The caller owns the font and frees it with DeleteObject. A positive height is that of the whole
// character cell, a negative one that of the characters alone. Asking for the Shift-JIS character
// set steers Windows to a font with Japanese characters when the face is not installed.
HFONT CreateTextFont(int height, const char* face) {
  if (WideSystem()) {
    wchar_t wideFace[LF_FACESIZE];
    ShiftJisToWide(face, wideFace, LF_FACESIZE);
    return W.CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, wideFace);
  }
  return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, face);
}
