// The sample disc's stand-in for the DirectX set-up: it notes its current
// folder in C:\dxsetup.txt and stays until its window is closed, so that
// whoever started it can be seen waiting for it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char note[512];
  char folder[MAX_PATH];
  GetCurrentDirectoryA(sizeof folder, folder);
  wsprintfA(note, "folder=[%s]\r\n", folder);
  HANDLE f = CreateFileA("C:\\dxsetup.txt", GENERIC_WRITE, 0, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  DWORD written;
  if (f != INVALID_HANDLE_VALUE) {
    WriteFile(f, note, lstrlenA(note), &written, 0);
    CloseHandle(f);
  }
  MessageBoxA(0, "DirectX セットアップ（見本）", "DirectX", MB_OK);
  return 0;
}
