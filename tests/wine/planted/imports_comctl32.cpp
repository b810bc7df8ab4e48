// A program that imports the common controls the ordinary way: it shows
// whether a DLL planted beside a program is loaded here at all.
#include <windows.h>
#include <commctrl.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InitCommonControls();
  return 0;
}
