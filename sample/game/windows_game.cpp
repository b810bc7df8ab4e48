// The sample game's program: reads the scene script beside itself, opens a
// window of the pictures' size and plays the script, with whirl.dll for the
// transitions and tapwatch.dll for the keys; it serves the two functions
// whirl.dll binds in the host.
#include <windows.h>
#include <stdint.h>
#include <string.h>

#include "frame_rate.h"
#include "game_input.h"
#include "game_messages.h"
#include "host_contract.h"
#include "picture_surface.h"
#include "plug_ins.h"
#include "scene_player.h"
#include "system_text.h"
#include "text_box.h"

namespace {

const char kWindowClass[] = "DexoSampleGame";
const char kScriptName[] = "scene.txt";
enum {
  kMaxScriptBytes = 256 * 1024,
  kMaxPictureSide = 2048,
  kVkControl = 0x11,
  kTitleEveryMs = 500,
};

// Keys from tapwatch.dll's queue; Ctrl from its IsDo, which also asks
// whether the game's window is in front.
class TapwatchKeys : public KeySource {
 public:
  TapwatchKeys(DexoPlugInMainFunction main, HWND window) : main_(main), window_(window) {}
  int NextKeyDown() override { return Run("Peek"); }
  int SkipHeld() override {
    int32_t held = 0, unused = 0;
    main_(0, window_, "IsDo   17", &held, &unused);
    return held == 1;
  }
  int32_t Run(const char* command) {
    int32_t first = 0, second = 0;
    return main_(0, window_, command, &first, &second);
  }

 private:
  DexoPlugInMainFunction main_;
  HWND window_;
};

// Without tapwatch.dll: the key-down messages the window procedure keeps.
class WindowKeys : public KeySource {
 public:
  WindowKeys() : read_(0), write_(0), window_(0) {}
  void SetWindow(HWND window) { window_ = window; }
  void Push(int key) {
    keys_[write_++ % kRing] = key;
    if (write_ - read_ > kRing) read_ = write_ - kRing;  // the oldest are lost
  }
  int NextKeyDown() override { return read_ == write_ ? 0 : keys_[read_++ % kRing]; }
  int SkipHeld() override {
    return (GetAsyncKeyState(kVkControl) & 0x8000) != 0 && GetForegroundWindow() == window_;
  }

 private:
  enum { kRing = 64 };
  int keys_[kRing];
  unsigned read_, write_;
  HWND window_;
};

struct Game {
  HWND window;
  int windowGone;
  int32_t width, height;
  GamePath folder;
  GamePath scriptPath;
  char title[kSceneTextSize];
  PlayerInput input;
  KeySource* keys;
  WindowKeys windowKeys;
  EffectFunction effect;
  PictureSurface surfaces[3];
  PictureSurface* screen;   // what the window shows
  PictureSurface* current;  // the picture without its text box
  PictureSurface* next;     // a transition's new picture
  HFONT font;
  int showFrameRate;
  int inTransition;
  FrameRate rate;
  double lastTitleMs;
  int exitCode;
};
Game TheGame;
SceneScript TheScript;
char ScriptText[kMaxScriptBytes];

double NowMs() {
  static LARGE_INTEGER frequency;
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return (double)counter.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

HWND MessageOwner() { return TheGame.windowGone ? 0 : TheGame.window; }

void ShowError(const char* text) { ShowMessage(MessageOwner(), text, kErrorTitle, MB_OK | MB_ICONERROR); }

// A box about the script: its path, then what is wrong.
void ShowScriptError(const char* format, int line, const char* detail) {
  ShowPathMessage(MessageOwner(), format, TheGame.scriptPath, line, detail, kErrorTitle, MB_OK | MB_ICONERROR);
}

void ShowScriptFault(int line, const char* fault) {
  ShowScriptError(line > 0 ? kScriptFaultAtLine : kScriptFault, line, fault);
}

int PicturePath(const char* name, GamePath* path) { return JoinPath(TheGame.folder, name, path); }

void PumpMessages() { PumpWindowMessages(&TheGame.input.quit); }

void ShowFrameRateTitle() {
  char title[kSceneTextSize + 32];
  FrameRateTitle(TheGame.title, FrameRateTenths(TheGame.rate), title, sizeof title);
  if (!TheGame.windowGone) SetGameTitle(TheGame.window, title);
}

LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      // During a transition the next frame covers this at once.
      if (TheGame.screen && TheGame.screen->Dc())
        BitBlt(dc, 0, 0, TheGame.width, TheGame.height, TheGame.screen->Dc(), 0, 0, SRCCOPY);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      ++TheGame.input.clicks;
      return 0;
    case WM_KEYDOWN:
      if (TheGame.keys == &TheGame.windowKeys) TheGame.windowKeys.Push((int)(wParam & 0xFF));
      return 0;
    case WM_CLOSE:
      // The game ends at its next look, after any transition has let go of
      // the window's device context.
      TheGame.input.quit = 1;
      return 0;
    case WM_DESTROY:
      TheGame.windowGone = 1;
      TheGame.input.quit = 1;
      return 0;
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}

void Present() {
  if (TheGame.windowGone) return;
  InvalidateRect(TheGame.window, 0, FALSE);
  UpdateWindow(TheGame.window);
  PumpMessages();
}

class WindowStage : public SceneStage {
 public:
  int SetTitle(const char* title) override {
    lstrcpynA(TheGame.title, title, sizeof TheGame.title);
    if (!TheGame.windowGone) SetGameTitle(TheGame.window, title);
    return !TheGame.input.quit;
  }
  int ShowPicture(const SceneStatement& s) override {
    if (!LoadInto(TheGame.current, s)) return 0;
    TheGame.screen->CopyFrom(*TheGame.current);
    Present();
    return !TheGame.input.quit;
  }
  int ShowText(const char* text) override {
    TheGame.screen->CopyFrom(*TheGame.current);
    if (text[0]) {
      const BoxRect box = TextBoxRect(TheGame.width, TheGame.height);
      DarkenBox(TheGame.screen->Bits(), TheGame.width, TheGame.height, box);
      HDC dc = TheGame.screen->Dc();
      HGDIOBJ font = SelectObject(dc, TheGame.font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(255, 255, 255));
      RECT r = {box.left + 12, box.top + 10, box.right - 12, box.bottom - 10};
      DrawSceneText(dc, text, &r, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
      SelectObject(dc, font);
      GdiFlush();
    }
    Present();
    return !TheGame.input.quit;
  }
  int WaitForPlayer() override {
    for (;;) {
      PumpMessages();
      const int outcome = CheckWait(*TheGame.keys, &TheGame.input);
      if (outcome != kKeepWaiting) return outcome == kAdvance;
      MsgWaitForMultipleObjects(0, 0, FALSE, 15, QS_ALLINPUT);
    }
  }
  int Whirl(const SceneStatement& s) override {
    if (!LoadInto(TheGame.next, s)) return 0;
    if (TheGame.effect && !TheGame.input.quit && !TheGame.windowGone) {
      HDC dc = GetDC(TheGame.window);
      StartFrameRate(&TheGame.rate);
      TheGame.lastTitleMs = NowMs();
      TheGame.inTransition = 1;
      GdiFlush();
      TheGame.effect(dc, 0, TheGame.next->Dc(), TheGame.screen->Bits(), TheGame.next->Bits(), 0, s.options,
                     s.duration);
      TheGame.inTransition = 0;
      ReleaseDC(TheGame.window, dc);
      if (TheGame.showFrameRate) ShowFrameRateTitle();
    }
    PictureSurface* shown = TheGame.next;
    TheGame.next = TheGame.current;
    TheGame.current = shown;
    TheGame.screen->CopyFrom(*TheGame.current);
    Present();  // a cut without whirl.dll; the same picture again after it
    return !TheGame.input.quit;
  }

 private:
  // A picture that was there at the start and is gone now ends the game.
  static int LoadInto(PictureSurface* surface, const SceneStatement& s) {
    GamePath path;
    if (PicturePath(s.text, &path) && surface->Load(path)) return 1;
    char fault[512];
    wsprintfA(fault, kPictureUnreadable, s.text);
    ShowScriptFault(s.line, fault);
    TheGame.exitCode = 1;
    return 0;
  }
};

int ReadScript() {
  // A folder too deep for the script's name is told as an unreadable script.
  const int joined = PicturePath(kScriptName, &TheGame.scriptPath);
  if (!joined) JoinPath(GamePath(), kScriptName, &TheGame.scriptPath);
  HANDLE file = joined ? OpenForReading(TheGame.scriptPath) : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    ShowScriptError(kScriptUnreadable, 0, 0);
    return 0;
  }
  DWORD size = GetFileSize(file, 0), got = 0;
  const int read = size != INVALID_FILE_SIZE && size <= sizeof ScriptText && ReadFile(file, ScriptText, size, &got, 0);
  CloseHandle(file);
  if (!read || got != size) {
    ShowScriptError(size > sizeof ScriptText && size != INVALID_FILE_SIZE ? kScriptTooLarge : kScriptUnreadable, 0, 0);
    return 0;
  }
  SceneProblem problem;
  if (!ReadSceneScript(ScriptText, got, &TheScript, &problem)) {
    ShowScriptFault(problem.line, SceneFaultText(problem.fault));
    return 0;
  }
  return 1;
}

// Every picture the script shows must be there and of the first one's size,
// which becomes the window's.
int CheckPictures() {
  TheGame.width = TheGame.height = 0;
  for (int i = 0; i < TheScript.count; ++i) {
    const SceneStatement& s = TheScript.statements[i];
    if (s.operation != kScenePicture && s.operation != kSceneWhirl) continue;
    GamePath path;
    char fault[512];
    int32_t w = 0, h = 0;
    if (!PicturePath(s.text, &path) || !PictureFileSize(path, &w, &h)) {
      wsprintfA(fault, kPictureUnreadable, s.text);
    } else if (w > kMaxPictureSide || h > kMaxPictureSide) {
      wsprintfA(fault, kPictureTooLarge, s.text, w, h);
    } else if (TheGame.width && (w != TheGame.width || h != TheGame.height)) {
      wsprintfA(fault, kPictureOtherSize, s.text, w, h, TheGame.width, TheGame.height);
    } else {
      TheGame.width = w;
      TheGame.height = h;
      continue;
    }
    ShowScriptFault(s.line, fault);
    return 0;
  }
  return 1;
}

int OpenWindow(HINSTANCE instance) {
  if (!RegisterGameClass(GameWindowProc, instance, kWindowClass)) return 0;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT r = {0, 0, TheGame.width, TheGame.height};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  const int w = r.right - r.left, h = r.bottom - r.top;
  int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  TheGame.window = CreateGameWindow(kWindowClass, TheGame.title, style, x, y, w, h, instance);
  if (!TheGame.window) return 0;
  ShowWindow(TheGame.window, SW_SHOW);
  UpdateWindow(TheGame.window);
  SetForegroundWindow(TheGame.window);
  return 1;
}

// The window's title until the script sets one: its first title statement,
// else the program's name.
void FirstTitle() {
  for (int i = 0; i < TheScript.count; ++i)
    if (TheScript.statements[i].operation == kSceneTitle) {
      lstrcpyA(TheGame.title, TheScript.statements[i].text);
      return;
    }
  ProgramName(TheGame.folder, TheGame.title, sizeof TheGame.title);
}

// 1 when every word of the command line is an option the game knows.
int ReadOptions(const char* commandLine) {
  const char kFrameRateOption[] = "--frames-per-second";
  for (const char* p = commandLine; *p;) {
    while (*p == ' ' || *p == '\t') ++p;
    const char* word = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    const int length = (int)(p - word);
    if (length == 0) break;
    if (length == (int)sizeof kFrameRateOption - 1 && memcmp(word, kFrameRateOption, length) == 0)
      TheGame.showFrameRate = 1;
    else
      return 0;
  }
  return 1;
}

int RunGame(HINSTANCE instance, const char* commandLine) {
  if (!ReadOptions(commandLine)) {
    ShowMessage(0, kUsage, kErrorTitle, MB_OK | MB_ICONERROR);
    return 2;
  }
  ProgramFolder(&TheGame.folder);  // too long, it is empty and the script is not found
  if (!ReadScript() || !CheckPictures()) return 1;
  FirstTitle();
  for (PictureSurface& s : TheGame.surfaces)
    if (!s.Create(TheGame.width, TheGame.height)) {
      ShowError(kWindowFailed);
      return 1;
    }
  TheGame.screen = &TheGame.surfaces[0];
  TheGame.current = &TheGame.surfaces[1];
  TheGame.next = &TheGame.surfaces[2];
  TheGame.font = CreateTextFont(-22, kTextFont);
  TheGame.keys = &TheGame.windowKeys;
  if (!OpenWindow(instance)) {
    ShowError(kWindowFailed);
    return 1;
  }
  TheGame.windowKeys.SetWindow(TheGame.window);

  // whirl.dll asks for the window size as it attaches: the size is known now.
  PlugIn whirl = LoadPlugIn(TheGame.window, TheGame.folder, "whirl.dll", "Effect", kWithoutWhirl);
  TheGame.effect = (EffectFunction)whirl.entry;
  PlugIn tapwatch = LoadPlugIn(TheGame.window, TheGame.folder, "tapwatch.dll", "DexoPlugInMain", kWithoutTapwatch);
  TapwatchKeys tapwatchKeys((DexoPlugInMainFunction)tapwatch.entry, TheGame.window);
  if (tapwatch.entry && !TheGame.windowGone) {
    tapwatchKeys.Run("Init");
    TheGame.keys = &tapwatchKeys;
  }

  WindowStage stage;
  if (!TheGame.input.quit) PlayScene(TheScript, stage);
  if (!TheGame.windowGone) DestroyWindow(TheGame.window);
  PumpMessages();
  TheGame.keys = &TheGame.windowKeys;
  UnloadPlugIn(&tapwatch);
  UnloadPlugIn(&whirl);
  for (PictureSurface& s : TheGame.surfaces) s.Release();
  if (TheGame.font) DeleteObject(TheGame.font);
  return TheGame.exitCode;
}

}  // namespace

// The two host functions whirl.dll looks up in this program by name.
extern "C" __declspec(dllexport) void __cdecl DexoGetWindowSize(int32_t* width, int32_t* height) {
  *width = TheGame.width;
  *height = TheGame.height;
}

// Called by whirl.dll before every frame: serves the window's messages, so
// it repaints, moves and closes during a transition, and says whether the
// transition must end now.
extern "C" __declspec(dllexport) int32_t __cdecl DexoDoEvents(void) {
  PumpMessages();
  if (TheGame.showFrameRate && TheGame.inTransition) {
    const double now = NowMs();
    CountFrameCall(&TheGame.rate, now);
    if (now - TheGame.lastTitleMs >= kTitleEveryMs) {
      TheGame.lastTitleMs = now;
      ShowFrameRateTitle();
    }
  }
  return TransitionMustEnd(*TheGame.keys, &TheGame.input);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  const DexoGetWindowSizeFunction windowSize = &DexoGetWindowSize;  // do not compile if they drift
  const DexoDoEventsFunction doEvents = &DexoDoEvents;
  (void)windowSize;
  (void)doEvents;
  return RunGame(instance, commandLine ? commandLine : "");
}
