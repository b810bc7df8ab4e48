// A DLL planted where a program's DLL search could find it: when loaded it
// notes the program that loaded it in C:\planted.txt and refuses the load.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char program[MAX_PATH] = "";
  GetModuleFileNameA(0, program, MAX_PATH);
  HANDLE f = CreateFileA("C:\\planted.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, 0, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, 0);
  if (f != INVALID_HANDLE_VALUE) {
    DWORD written;
    WriteFile(f, program, lstrlenA(program), &written, 0);
    WriteFile(f, "\r\n", 2, &written, 0);
    CloseHandle(f);
  }
  return FALSE;
}
