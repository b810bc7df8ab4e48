// Timing under Wine of the game's own transitions: a copy of the sample
// game's folder plays two 5-second 640 x 480 whirls with
// --frames-per-second, and the frame rate is read from its title bar.
// Prints "name nanoseconds" per frame, as whirl_timing does.
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

#include <string>

#include "keyboard.h"
#include "windows_driver.h"

using namespace driver;

namespace {

double TransitionRate(HWND window) {
  PostKey(window, VK_RETURN);
  Sleep(5000 + 1500);
  double rate = 0;
  if (swscanf(Text(window).c_str(), L"rate  %lf fps", &rate) != 1) return 0;
  return rate;
}

}  // namespace

int main() {
  if (!CopyTree(WindowsPath(DEXO_SAMPLE_GAME_FOLDER), "C:\\game").empty()) return 1;
  WriteFileBytes("C:\\game\\scene.txt",
                 "title \"rate\"\r\npicture \"asagi1.bmp\"\r\nwait\r\nwhirl \"asagi2.bmp\", 5000\r\nwait\r\n"
                 "whirl \"asagi3.bmp\", 5000, \"l\"\r\nwait\r\n");
  Process game = Start(L"C:\\game\\asagi.exe", L"asagi.exe --frames-per-second", L"C:\\game");
  HWND window = WaitForWindow(L"rate", game.id);
  if (!window) {
    fprintf(stderr, "game_frame_rate: no game window\n%s", DescribeScreen().c_str());
    return 1;
  }
  Sleep(1000);
  double best = 0;
  for (int run = 0; run < 2; ++run) {
    const double rate = TransitionRate(window);
    if (rate > best) best = rate;
  }
  PostKey(window, VK_ESCAPE);
  WaitForExit(game);
  Close(game);
  if (best <= 0) {
    fprintf(stderr, "game_frame_rate: no frame rate in the title\n");
    return 1;
  }
  printf("wine_game_transition_frame/640/480 %.0f\n", 1e9 / best);
  return 0;
}
