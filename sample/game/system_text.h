// How the game's texts and file names reach Windows. The scene script and
// the messages are Shift-JIS on every player's machine: on the NT family
// they are decoded as code page 932 with the installer's own table and given
// to the wide ("W") functions, so that a Windows set to English, Chinese or
// Korean shows them as they are, and a game folder with characters Shift-JIS
// lacks (C:\게임\) still runs. Windows 98 and ME take the bytes as they are
// through the ANSI functions, as they always did.
#pragma once
#include <windows.h>

// A file's path in the form this system's functions take: ansi on Windows
// 98 and ME, wide on the NT family (the other is empty).
struct GamePath {
  char ansi[MAX_PATH];
  wchar_t wide[MAX_PATH];
};

int WideSystem();  // 1 on the NT family
// Shift-JIS to UTF-16 (a byte pair that is no character becomes U+FFFD);
// 0 when it does not fit in capacity units with the ending zero.
int ShiftJisToWide(const char* text, wchar_t* out, int capacity);

// The folder of this program, ending in a backslash; 0 when it is too long.
int ProgramFolder(GamePath* folder);
// The program's file name without folder and extension, in Shift-JIS (a
// character it cannot hold becomes "?").
void ProgramName(const GamePath& folder, char* name, int size);
// folder + a Shift-JIS name; 0 when the path would be too long.
int JoinPath(const GamePath& folder, const char* name, GamePath* path);
HANDLE OpenForReading(const GamePath& path);
int PathExists(const GamePath& path);
HMODULE LoadLibraryAt(const GamePath& path);

// A window class and a window whose texts are UTF-16 on the NT family.
ATOM RegisterGameClass(WNDPROC procedure, HINSTANCE instance, const char* className);
HWND CreateGameWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                      HINSTANCE instance);
LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PumpWindowMessages(int* quit);
// The title in UTF-16 where the window is a Unicode one (tapwatch.dll keeps
// it one when it subclasses it), else in Shift-JIS.
void SetGameTitle(HWND window, const char* title);

int ShowMessage(HWND owner, const char* text, const char* title, UINT flags);
// A message about a file: format's first %s is the path (shown as the
// system names it); with a line above 0 a %d and a %s (detail, Shift-JIS)
// follow, with only detail a %s, else nothing.
int ShowPathMessage(HWND owner, const char* format, const GamePath& path, int line, const char* detail,
                    const char* title, UINT flags);
int DrawSceneText(HDC dc, const char* text, RECT* box, UINT format);
HFONT CreateTextFont(int height, const char* face);
