// tapwatch.dll itself, loaded the way the host loads it, hooking real windows.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "host_contract.h"
#include "keyboard.h"

namespace {

const int32_t kUnwritten = 0x7A7A7A7A;
const UINT kAnswerMessage = WM_USER + 1;  // the window's own procedure answers it with 4321

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Seen& other) const {
    return message == other.message && wParam == other.wParam && lParam == other.lParam;
  }
};

void PrintTo(const Seen& s, std::ostream* out) {
  *out << std::hex << "{" << s.message << ", " << s.wParam << ", " << s.lParam << "}";
}

// What the windows' own procedure was given.
std::vector<Seen> seen;
int destroys = 0;
LONG procAtDestroy = 0;

LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case kAnswerMessage:
      seen.push_back({message, wParam, lParam});
      break;
    case WM_DESTROY:
      ++destroys;
      procAtDestroy = GetWindowLongA(window, GWL_WNDPROC);
      break;
  }
  if (message == kAnswerMessage) return 4321;
  return DefWindowProcA(window, message, wParam, lParam);
}

// The procedure of a Unicode window, registered with RegisterClassW.
LRESULT CALLBACK OwnWideWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR || message == WM_KEYDOWN) seen.push_back({message, wParam, lParam});
  if (message == WM_DESTROY) {
    ++destroys;
    procAtDestroy = GetWindowLongW(window, GWL_WNDPROC);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::string OwnFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

const std::string kDllPath = OwnFolder() + "tapwatch.dll";

HWND MakeWindow(const char* title, int x) {
  static ATOM windowClass = 0;
  if (windowClass == 0) {
    WNDCLASSA c = {};
    c.lpfnWndProc = OwnWindowProc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "TapwatchTestWindow";
    windowClass = RegisterClassA(&c);
  }
  HWND window = CreateWindowExA(0, "TapwatchTestWindow", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, 0, 200, 150,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  EXPECT_NE(window, nullptr);
  return window;
}

HWND MakeWideWindow() {
  static ATOM windowClass = 0;
  if (windowClass == 0) {
    WNDCLASSW c = {};
    c.lpfnWndProc = OwnWideWindowProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"TapwatchTestWideWindow";
    windowClass = RegisterClassW(&c);
  }
  HWND window = CreateWindowExW(0, L"TapwatchTestWideWindow", L"wide", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                150, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  EXPECT_NE(window, nullptr);
  return window;
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&msg);  // untranslated: no WM_CHAR beside the key messages
  }
}

// The window system moves the foreground asynchronously; wait for it.
bool BringToFront(HWND window) {
  SetForegroundWindow(window);
  for (int i = 0; i < 200 && GetForegroundWindow() != window; ++i) {
    Pump();
    Sleep(5);
  }
  return GetForegroundWindow() == window;
}

// The key state may not follow at all (see IsDo's test), so a time-out is
// no failure here.
void PressKey(WORD key, bool up) {
  ASSERT_TRUE(driver::SendKeyInput(key, up));
  driver::WaitForKeyState(key, up, Pump);
  Pump();
}

// Destroyed before the plug-in is unloaded, so that no window is left with a
// procedure in a freed module when a check fails half-way.
struct Window {
  HWND handle;
  ~Window() {
    if (IsWindow(handle)) DestroyWindow(handle);
  }
};

// Each test loads the DLL afresh, so it starts unhooked with empty queues.
struct PlugIn {
  HMODULE module = LoadLibraryA(kDllPath.c_str());
  DexoPlugInMainFunction main =
      module ? reinterpret_cast<DexoPlugInMainFunction>(reinterpret_cast<void*>(GetProcAddress(module, "DexoPlugInMain")))
             : nullptr;
  int32_t answer = kUnwritten, secondAnswer = kUnwritten;

  ~PlugIn() {
    if (module) FreeLibrary(module);
  }

  int32_t Run(const char* command, HWND window) {
    answer = kUnwritten;
    secondAnswer = kUnwritten;
    return main(0, window, command, &answer, &secondAnswer);
  }
};

DWORD WINAPI ReturnAtOnce(LPVOID) { return 0; }

TEST(TapwatchDll, LoadsWithItsEntryAndVersionResource) {
  PlugIn plugIn;
  ASSERT_NE(plugIn.module, nullptr) << kDllPath << " error " << GetLastError();
  ASSERT_NE(plugIn.main, nullptr);
  EXPECT_EQ(GetProcAddress(plugIn.module, "KeyQueueWindowProc"), nullptr);

  // The entry point must accept thread notifications too.
  HANDLE thread = CreateThread(nullptr, 0, ReturnAtOnce, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  CloseHandle(thread);

  EXPECT_NE(FindResourceExA(plugIn.module, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1),
                            MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)),
            nullptr)
      << "version resource in Japanese";
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(kDllPath.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(kDllPath.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00000001u);  // 0.1
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 932);
  wchar_t* comment = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\041103a4\\Comments",
                             reinterpret_cast<void**>(&comment), &length));
  EXPECT_EQ(std::wstring(comment), L"キーダウン、キーアップ情報を取得します");
  for (const wchar_t* name :
       {L"\\StringFileInfo\\041103a4\\FileVersion", L"\\StringFileInfo\\041103a4\\ProductVersion"}) {
    wchar_t* version = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), name, reinterpret_cast<void**>(&version), &length));
    EXPECT_EQ(std::wstring(version), L"0.1");
  }
}

TEST(TapwatchDll, HooksTheWindowRecordsItsKeysAndLetsGoWhenItIsDestroyed) {
  PlugIn plugIn;
  ASSERT_NE(plugIn.main, nullptr);
  seen.clear();
  destroys = 0;
  Window host = {MakeWindow("host", 0)};
  HWND window = host.handle;
  Pump();

  EXPECT_EQ(plugIn.Run("Peek", window), 0);
  EXPECT_EQ(plugIn.answer, 0);
  EXPECT_EQ(plugIn.secondAnswer, 0);

  EXPECT_EQ(plugIn.Run("Init", window), reinterpret_cast<LONG>(&OwnWindowProc));
  EXPECT_EQ(plugIn.answer, kUnwritten);
  EXPECT_EQ(plugIn.secondAnswer, kUnwritten);
  LONG hook = GetWindowLongA(window, GWL_WNDPROC);
  EXPECT_NE(hook, reinterpret_cast<LONG>(&OwnWindowProc));
  HMODULE hookModule = nullptr;
  EXPECT_FALSE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  reinterpret_cast<const char*>(hook), &hookModule))
      << "the window's procedure lies outside every module, so that no unload can take it away";

  // Sent and posted messages alike reach the window's own procedure, and its
  // answer comes back through the hook.
  seen.clear();
  SendMessageA(window, WM_KEYDOWN, 'A', 0x001E0001);
  PostMessageA(window, WM_KEYDOWN, 'B', 0x00300001);
  PostMessageA(window, WM_KEYDOWN, 0x143, 0x002E0001);  // only the low byte is the key
  Pump();
  SendMessageA(window, WM_CHAR, 'a', 0x001E0001);
  SendMessageA(window, WM_SYSKEYDOWN, VK_F10, 0x00440001);
  SendMessageA(window, WM_KEYUP, 'A', 0xC01E0001);
  EXPECT_EQ(SendMessageA(window, kAnswerMessage, 1, 2), 4321);
  EXPECT_EQ(seen, (std::vector<Seen>{
                      {WM_KEYDOWN, 'A', 0x001E0001},
                      {WM_KEYDOWN, 'B', 0x00300001},
                      {WM_KEYDOWN, 0x143, 0x002E0001},
                      {WM_CHAR, 'a', 0x001E0001},
                      {WM_SYSKEYDOWN, VK_F10, 0x00440001},
                      {WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001)},
                      {kAnswerMessage, 1, 2},
                  }));

  for (int32_t code : {int32_t{'A'}, int32_t{'B'}, int32_t{'C'}, int32_t{0}}) {
    EXPECT_EQ(plugIn.Run("Peek", window), code);
    EXPECT_EQ(plugIn.answer, code);
    EXPECT_EQ(plugIn.secondAnswer, code);
  }
  for (int32_t code : {int32_t{'A'}, int32_t{0}}) {
    EXPECT_EQ(plugIn.Run("PeekU", window), code);
    EXPECT_EQ(plugIn.answer, code);
  }

  // A second Init empties the queues but does not hook again.
  SendMessageA(window, WM_KEYDOWN, 'D', 0);
  SendMessageA(window, WM_KEYUP, 'D', 0);
  EXPECT_EQ(plugIn.Run("Init", window), 0);
  EXPECT_EQ(GetWindowLongA(window, GWL_WNDPROC), hook);
  EXPECT_EQ(plugIn.Run("Peek", window), 0);
  EXPECT_EQ(plugIn.Run("PeekU", window), 0);
  SendMessageA(window, WM_KEYDOWN, 'E', 0);
  EXPECT_EQ(plugIn.Run("Peek", window), 'E');
  EXPECT_EQ(plugIn.Run("peek", window), 0);
  EXPECT_EQ(plugIn.answer, kUnwritten);
  EXPECT_EQ(plugIn.Run(nullptr, window), 0);
  EXPECT_EQ(plugIn.answer, kUnwritten);
  EXPECT_EQ(plugIn.Run("Peek", window), 0);

  // Destroying the window puts its own procedure back, which then gets
  // WM_DESTROY once.
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ(destroys, 1);
  EXPECT_EQ(procAtDestroy, reinterpret_cast<LONG>(&OwnWindowProc));

  // A later Init hooks no window again, the dead one nor a new one.
  EXPECT_EQ(plugIn.Run("Init", window), 0);
  Window nextWindow = {MakeWindow("next", 0)};
  HWND next = nextWindow.handle;
  EXPECT_EQ(plugIn.Run("Init", next), 0);
  EXPECT_EQ(GetWindowLongA(next, GWL_WNDPROC), reinterpret_cast<LONG>(&OwnWindowProc));
  SendMessageA(next, WM_KEYDOWN, 'F', 0);
  EXPECT_EQ(plugIn.Run("Peek", next), 0);
  DestroyWindow(next);
  EXPECT_EQ(destroys, 2);
}

// What a window gives back of a title set and read through the functions of
// its own kind (the ANSI ones' bytes widened one by one), and what its own
// procedure was given of a typed character.
struct TextsSeen {
  std::wstring windowText;
  std::wstring getText;
  std::vector<Seen> chars;
};

TextsSeen PassTexts(HWND window, bool wide, const std::wstring& title, WPARAM character) {
  TextsSeen texts;
  seen.clear();
  if (wide) {
    EXPECT_TRUE(SetWindowTextW(window, title.c_str()));
    wchar_t text[64] = {};
    texts.windowText.assign(text, GetWindowTextW(window, text, 64));
    LRESULT units = SendMessageW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    texts.getText.assign(text, units);
    SendMessageW(window, WM_CHAR, character, 0x00010001);
  } else {
    char bytes[128] = {};
    WideCharToMultiByte(CP_ACP, 0, title.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
    EXPECT_TRUE(SetWindowTextA(window, bytes));
    char text[128] = {};
    int n = GetWindowTextA(window, text, sizeof text);
    for (int i = 0; i < n; ++i) texts.windowText += static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    n = static_cast<int>(SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)));
    for (int i = 0; i < n; ++i) texts.getText += static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    SendMessageA(window, WM_CHAR, character, 0x00010001);
  }
  texts.chars = seen;
  return texts;
}

// A window made with the wide functions shows Japanese on any system locale;
// hooked, it must stay a Unicode window, or every text on its way through the
// hook goes through the ANSI code page (on an English Windows "?" for each
// Japanese character). An ANSI window stays as it was.
TEST(TapwatchDll, AHookedWindowKeepsItsTextsAndCharacters) {
  const std::wstring title = L"\u4F53\u9A13\u7248\u300C\u3086\u3081\u306E\u6A4B\u300D";  // 体験版「ゆめの橋」
  struct Case {
    const char* name;
    bool wide;
    WPARAM character;  // typed: a UTF-16 unit, or a byte of the ANSI code page
  };
  for (const Case& c : {Case{"Unicode window", true, 0x3042}, Case{"ANSI window", false, 0xC5}}) {
    SCOPED_TRACE(c.name);
    PlugIn plugIn;
    ASSERT_NE(plugIn.main, nullptr);
    destroys = 0;
    Window host = {c.wide ? MakeWideWindow() : MakeWindow("host", 0)};
    HWND window = host.handle;
    const LONG own = reinterpret_cast<LONG>(c.wide ? &OwnWideWindowProc : &OwnWindowProc);
    Pump();
    const TextsSeen unhooked = PassTexts(window, c.wide, title, c.character);

    EXPECT_EQ(plugIn.Run("Init", window), own);
    EXPECT_EQ(IsWindowUnicode(window) != FALSE, c.wide);
    const TextsSeen hooked = PassTexts(window, c.wide, L"x", c.character);  // a change the hook must pass
    EXPECT_EQ(hooked.windowText, L"x");
    const TextsSeen again = PassTexts(window, c.wide, title, c.character);
    EXPECT_EQ(again.windowText, unhooked.windowText);
    EXPECT_EQ(again.getText, unhooked.getText);
    EXPECT_EQ(again.chars, unhooked.chars);
    EXPECT_EQ(again.chars, (std::vector<Seen>{{WM_CHAR, c.character, 0x00010001}}));
    if (c.wide) {
      EXPECT_EQ(again.windowText, title);
      EXPECT_EQ(again.getText, title);
    }

    if (c.wide) {
      SendMessageW(window, WM_KEYDOWN, 'J', 0);
    } else {
      SendMessageA(window, WM_KEYDOWN, 'J', 0);
    }
    EXPECT_EQ(plugIn.Run("Peek", window), 'J');
    EXPECT_EQ(plugIn.Run("Peek", window), 0);

    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(destroys, 1);
    EXPECT_EQ(procAtDestroy, own);
  }
}

TEST(TapwatchDll, IsDoAsksTheRealKeyboardAndForegroundWindow) {
  PlugIn plugIn;
  ASSERT_NE(plugIn.main, nullptr);
  Window host = {MakeWindow("host", 0)};
  Window otherWindow = {MakeWindow("other", 300)};
  HWND window = host.handle, other = otherWindow.handle;
  ASSERT_TRUE(BringToFront(window));

  EXPECT_EQ(plugIn.Run("IsDo   81", window), reinterpret_cast<LONG>(window));  // 'Q', not held
  EXPECT_EQ(plugIn.answer, 0);
  EXPECT_EQ(plugIn.secondAnswer, kUnwritten);
  EXPECT_EQ(plugIn.Run("IsDo", window), reinterpret_cast<LONG>(window));
  EXPECT_EQ(plugIn.answer, 0);

  // Hold Q through the real input path: the hooked window records it too.
  // Wine resets its key state to the X server's when the focus moves, which
  // can come late; so Q is pressed again until it is seen held across the
  // command that asks for it.
  ASSERT_EQ(plugIn.Run("Init", window), reinterpret_cast<LONG>(&OwnWindowProc));
  auto whileHeld = [&](const char* command, HWND front) {
    for (int tries = 0; tries < 20; ++tries) {
      if (GetForegroundWindow() != front) BringToFront(front);
      PressKey('Q', false);
      if (!(GetAsyncKeyState('Q') & 0x8000)) continue;
      int32_t result = plugIn.Run(command, window);
      if (GetAsyncKeyState('Q') & 0x8000) return result;
    }
    ADD_FAILURE() << "this Wine does not let a test hold a key";
    return 0;
  };
  EXPECT_EQ(whileHeld("IsDo   81", window), reinterpret_cast<LONG>(window));
  EXPECT_EQ(plugIn.answer, 1);
  EXPECT_EQ(whileHeld("IsDo", window), reinterpret_cast<LONG>(window));
  EXPECT_EQ(plugIn.answer, 0) << "a short command asks for key 0";
  EXPECT_EQ(plugIn.Run("Peek", window), 'Q');

  EXPECT_EQ(whileHeld("IsDo-xx81", other), reinterpret_cast<LONG>(other));
  EXPECT_EQ(plugIn.answer, -1);

  ASSERT_TRUE(BringToFront(window));
  PressKey('Q', true);
  EXPECT_EQ(plugIn.Run("IsDo   81", window), reinterpret_cast<LONG>(window));
  EXPECT_EQ(plugIn.answer, 0);
  EXPECT_EQ(plugIn.Run("PeekU", window), 'Q');
}

}  // namespace
