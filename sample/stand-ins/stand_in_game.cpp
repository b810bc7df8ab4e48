// The sample disc's stand-in for the game's program: it notes how it was
// started (its command line and current folder) in "started.txt" beside
// itself, and says that it runs.
#include <windows.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char note[1024];
  char folder[MAX_PATH];
  GetCurrentDirectoryA(sizeof folder, folder);
  wsprintfA(note, "command line=[%s]\r\nfolder=[%s]\r\n", GetCommandLineA(), folder);
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(0, path, sizeof path);
  while (n > 0 && path[n - 1] != '\\') --n;
  lstrcpyA(path + n, "started.txt");
  HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  DWORD written;
  if (f != INVALID_HANDLE_VALUE) {
    WriteFile(f, note, lstrlenA(note), &written, 0);
    CloseHandle(f);
  }
  MessageBoxA(0, "ゲーム（見本）が起動しました。", "浅葱の記憶", MB_OK);
  return 0;
}
