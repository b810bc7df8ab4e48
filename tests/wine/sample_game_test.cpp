// The sample game under Wine, driven from outside: installed by the real
// installer from the sample disc and started through Run game; then copies
// of its folder with a plug-in missing or a faulty scene script.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "installer_session.h"
#include "keyboard.h"
#include "screenshot.h"
#include "windows_driver.h"

using namespace driver;

namespace {

const char kInstalled[] = "C:\\Program Files\\Hoshiyomi\\AsagiNoKioku\\";
const int kWidth = 640, kHeight = 480;
const size_t kStride = kWidth * 3;
const int kBoxTop = 368;  // the text box's top row, counted from the top

std::string Discs(const char* relative) { return WindowsPath(std::string(DEXO_SAMPLE_DISCS) + "/" + relative); }

uint32_t Le32(const std::string& b, size_t at) {
  return (uint8_t)b[at] | (uint8_t)b[at + 1] << 8 | (uint8_t)b[at + 2] << 16 | (uint32_t)(uint8_t)b[at + 3] << 24;
}

// A 640 x 480 24-bit bottom-up bitmap file holds its pixels in the game's
// own layout.
std::string PicturePixels(const std::string& path) {
  const std::string b = ReadFileBytes(path);
  EXPECT_GE(b.size(), 54u) << path;
  if (b.size() < 54) return "";
  EXPECT_EQ(Le32(b, 18), (uint32_t)kWidth);
  EXPECT_EQ(Le32(b, 22), (uint32_t)kHeight);
  EXPECT_EQ(Le32(b, 28) & 0xFFFF, 24u);
  EXPECT_EQ(Le32(b, 30), 0u);
  return b.substr(Le32(b, 10), kStride * kHeight);
}

size_t Differing(const std::string& a, const std::string& b, size_t from = 0, size_t to = std::string::npos) {
  if (to > a.size()) to = a.size();
  size_t n = a.size() == b.size() ? 0 : 1;
  for (size_t i = from; i < to && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

// Waits until the window shows these pixels; the bytes that differ at the last look.
size_t WaitForPixels(HWND window, const std::string& expected, int timeoutMs = 10000) {
  size_t differing = 0;
  for (DWORD start = GetTickCount(); GetTickCount() - start < (DWORD)timeoutMs; Sleep(20)) {
    differing = Differing(ClientPixels(window, kWidth, kHeight), expected);
    if (differing == 0) break;
  }
  return differing;
}

bool WaitForChange(HWND window, const std::string& from, int timeoutMs = 10000) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < (DWORD)timeoutMs; Sleep(10))
    if (Differing(ClientPixels(window, kWidth, kHeight), from) != 0) return true;
  return false;
}

// The window once its thread reads messages: the game shows it before it
// loads its plug-ins, and reads its messages only then.
HWND Settled(HWND window) {
  DWORD_PTR unused;
  if (window) SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &unused);
  return window;
}

// The game's window, or its first message box: a box's title is "注意" or
// "エラー", so the window is told from it by its class.
HWND WaitForGameWindow(const Process& game, const wchar_t* title = kCaption) {
  for (int i = 0; i < 400; ++i) {
    for (HWND w : TopLevelWindows(game.id)) {
      if (IsWindowVisible(w) && Title(w) == title) return Settled(w);
    }
    Sleep(50);
  }
  ADD_FAILURE() << "no window \"" << title[0] << "...\"; the screen:\n" << DescribeScreen();
  return 0;
}

bool LoadedFrom(const Process& game, const std::string& folder) {
  int found = 0;
  for (const std::string& path : ModulePathsOf(game)) {
    const size_t slash = path.find_last_of('\\');
    const std::string name = path.substr(slash + 1);
    if (lstrcmpiA(name.c_str(), "whirl.dll") != 0 && lstrcmpiA(name.c_str(), "tapwatch.dll") != 0) continue;
    EXPECT_EQ(lstrcmpiA(path.substr(0, slash + 1).c_str(), folder.c_str()), 0) << path;
    ++found;
  }
  return found == 2;
}

void StartGame(const std::string& folder, const wchar_t* options, const std::string& currentFolder, Process* game) {
  *game = Start(Wide(folder + "asagi.exe"), std::wstring(L"asagi.exe") + options, Wide(currentFolder));
  ASSERT_NE(game->handle, nullptr);
}

// Installs from the sample disc with the installer's defaults (the second
// disc at its prompt, no DirectX) and starts the game with Run game.
void InstallAndRunGame(Process* game, HWND* window) {
  ASSERT_EQ(CopyTree(Discs("disc1"), "D:"), "");
  Process copy;
  HWND dialog = OpenMainDialog(kCaption, &copy);
  ASSERT_NE(dialog, nullptr) << DescribeScreen();
  Click(dialog, kInstall);
  HWND options = WaitForWindow(std::wstring(kCaption) + L"のインストール", copy.id);
  ASSERT_NE(options, nullptr);
  Click(options, kStart);
  ASSERT_NE(Answer(L"インストールフォルダ作成確認", IDYES, copy.id), L"<no box>") << DescribeScreen();
  HWND prompt = WaitForWindow(L"ドライブ入替確認", copy.id);
  ASSERT_NE(prompt, nullptr);
  ASSERT_EQ(CopyTree(Discs("disc2"), "D:"), "");
  Click(prompt, IDOK);
  ASSERT_NE(Answer(L"DirectXインストール確認", IDNO, copy.id), L"<no box>") << DescribeScreen();
  for (int i = 0; i < 200 && !IsWindowEnabled(GetDlgItem(dialog, kRunGame)); ++i) Sleep(50);
  Click(dialog, kRunGame);
  ASSERT_NE(Answer(L"実行確認", IDOK, copy.id), L"<no box>") << DescribeScreen();
  ASSERT_EQ(WaitForExit(copy), 0);
  Close(copy);
  *window = Settled(WaitForTitle(kCaption));
  ASSERT_NE(*window, nullptr) << DescribeScreen();
  *game = OfWindow(*window);
}

// Ctrl held through the real keyboard until the game has ended. Wine sets
// the key state back to the X server's when the focus moves, so it is
// pressed again while the game runs.
int HoldCtrlUntilExit(HWND window, const Process& game) {
  int code = -1;
  for (int tries = 0; tries < 40 && code == -1; ++tries) {
    BringToFront(window);
    SendKey(VK_CONTROL, false);
    code = WaitForExit(game, 250);
  }
  SendKey(VK_CONTROL, true);
  return code;
}

struct Pictures {
  std::string shown[5];  // [1] to [4]
  explicit Pictures(const std::string& folder) {
    for (int i = 1; i <= 4; ++i) shown[i] = PicturePixels(folder + "asagi" + std::to_string(i) + ".bmp");
  }
};

TEST(SampleGame, InstalledPlaysItsScriptWithTransitionsAndKeys) {
  Process game;
  HWND window = 0;
  ASSERT_NO_FATAL_FAILURE(InstallAndRunGame(&game, &window));
  const Pictures p(kInstalled);
  EXPECT_EQ(CurrentFolderOf(game), Wide(kInstalled));
  EXPECT_TRUE(LoadedFrom(game, kInstalled));
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right - client.left, kWidth);
  EXPECT_EQ(client.bottom - client.top, kHeight);

  // The first picture, then after a click its text in a box over the
  // bottom rows only.
  ASSERT_EQ(WaitForPixels(window, p.shown[1]), 0u);
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(320, 240));
  PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(320, 240));
  ASSERT_TRUE(WaitForChange(window, p.shown[1]));
  Sleep(200);
  const std::string withText = ClientPixels(window, kWidth, kHeight);
  const size_t aboveBox = (size_t)(kHeight - kBoxTop) * kStride;
  EXPECT_EQ(Differing(withText, p.shown[1], aboveBox), 0u) << "above the box";
  EXPECT_GT(Differing(withText, p.shown[1], 0, aboveBox), 0u) << "the box";

  // Space: the 2-second whirl, seen between both pictures, ends on the next.
  PostKey(window, VK_SPACE);
  int between = 0;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(50)) {
    const std::string shot = ClientPixels(window, kWidth, kHeight);
    if (Differing(shot, p.shown[2]) == 0) break;
    between += Differing(shot, withText) != 0;
  }
  EXPECT_GT(between, 0) << "no frame of the transition was seen";
  EXPECT_EQ(WaitForPixels(window, p.shown[2], 100), 0u);

  // Ctrl held skips the rest of the script: texts, waits and transitions.
  EXPECT_EQ(HoldCtrlUntilExit(window, game), 0);
  Close(game);

  // Again, from a current folder with other copies of the plug-ins, with a
  // script of long transitions.
  const std::string decoy = "C:\\decoy\\";
  CreateDirectoryA(decoy.c_str(), 0);
  for (const char* dll : {"whirl.dll", "tapwatch.dll"})
    ASSERT_TRUE(CopyFileA((kInstalled + std::string(dll)).c_str(), (decoy + dll).c_str(), FALSE));
  ASSERT_TRUE(WriteFileBytes(std::string(kInstalled) + "scene.txt",
                             "title \"long\"\r\npicture \"asagi1.bmp\"\r\nwait\r\nwhirl \"asagi2.bmp\", 30000\r\n"
                             "wait\r\nwhirl \"asagi3.bmp\", 30000, \"l\"\r\nwait\r\n"));
  ASSERT_NO_FATAL_FAILURE(StartGame(kInstalled, L"", decoy, &game));
  window = WaitForGameWindow(game, L"long");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(LoadedFrom(game, kInstalled));
  ASSERT_EQ(WaitForPixels(window, p.shown[1]), 0u);

  // A key during the transition ends it at once on the final picture.
  PostKey(window, VK_RETURN);
  ASSERT_TRUE(WaitForChange(window, p.shown[1]));
  const DWORD pressed = GetTickCount();
  PostKey(window, 'A');
  EXPECT_EQ(WaitForPixels(window, p.shown[2], 5000), 0u);
  printf("final picture %lu ms after the key, in a 30 s transition\n", GetTickCount() - pressed);

  // Moved during the next one, the window goes on showing it; closed, the
  // game ends with 0.
  PostKey(window, VK_RETURN);
  ASSERT_TRUE(WaitForChange(window, p.shown[2]));
  RECT before;
  GetWindowRect(window, &before);
  SetWindowPos(window, 0, before.left + 40, before.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Sleep(300);
  const std::string moved = ClientPixels(window, kWidth, kHeight);
  EXPECT_NE(Differing(moved, p.shown[2]), 0u);
  EXPECT_TRUE(WaitForChange(window, moved)) << "the transition stopped when the window moved";
  Close(window);
  EXPECT_EQ(WaitForExit(game, 5000), 0);
  Close(game);

  // Esc at a wait ends the game with 0.
  ASSERT_NO_FATAL_FAILURE(StartGame(kInstalled, L"", kInstalled, &game));
  window = WaitForGameWindow(game, L"long");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(WaitForPixels(window, p.shown[1]), 0u);
  PostKey(window, VK_ESCAPE);
  EXPECT_EQ(WaitForExit(game, 5000), 0);
  Close(game);
}

// A copy of the game's folder from the assembled disc, to be spoilt.
const char kCopy[] = "C:\\game\\";
void CopyGameFolder() { ASSERT_EQ(CopyTree(Discs("disc1/game"), "C:\\game"), ""); }

TEST(SampleGame, GoesOnWithoutAPlugInItCannotUse) {
  ASSERT_NO_FATAL_FAILURE(CopyGameFolder());
  const Pictures p(kCopy);
  const std::string scene =
      "title \"plug-ins\"\r\npicture \"asagi1.bmp\"\r\nwait\r\ntext \"x\"\r\nwait\r\n"
      "whirl \"asagi2.bmp\", 1500\r\nwait\r\n";
  const std::string whirl = ReadFileBytes(std::string(kCopy) + "whirl.dll");
  struct Case {
    const char* what;
    const char* dll;
    const char* replacement;  // 0: the file is missing
    const wchar_t* message;
    bool cuts;
  } cases[] = {
      {"no whirl.dll", "whirl.dll", 0,
       L"whirl.dll を使えません: ファイルがありません。\n場面は渦なしで切り替わります。", true},
      {"whirl.dll no DLL", "whirl.dll", "not a program",
       L"whirl.dll を使えません: DLLの形式ではありません。\n場面は渦なしで切り替わります。", true},
      {"whirl.dll refusing the window", "whirl.dll", "",
       L"whirl.dll を使えません: 初期化を断られました。\n場面は渦なしで切り替わります。", true},
      {"no tapwatch.dll", "tapwatch.dll", 0,
       L"tapwatch.dll を使えません: ファイルがありません。\nキーはゲームが自分で読みます。", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dll = std::string(kCopy) + c.dll;
    ASSERT_TRUE(WriteFileBytes(std::string(kCopy) + "whirl.dll", whirl));
    ASSERT_TRUE(WriteFileBytes(std::string(kCopy) + "scene.txt", scene));
    DeleteFileA(dll.c_str());
    std::string first = p.shown[1], second = p.shown[2];
    if (c.replacement && !c.replacement[0]) {
      // Pictures wider than whirl.dll takes: it refuses to attach.
      for (const char* name : {"asagi1.bmp", "asagi2.bmp"})
        ASSERT_TRUE(CopyFileA(WindowsPath(std::string(DEXO_GAME_TEST_PICTURES) + "/wide.bmp").c_str(),
                              (std::string(kCopy) + name).c_str(), FALSE));
      ASSERT_TRUE(WriteFileBytes(dll, whirl));
    } else if (c.replacement) {
      ASSERT_TRUE(WriteFileBytes(dll, c.replacement));
    }
    Process game;
    ASSERT_NO_FATAL_FAILURE(StartGame(kCopy, L"", kCopy, &game));
    HWND box = WaitForWindow(L"注意", game.id);
    ASSERT_NE(box, nullptr) << DescribeScreen();
    EXPECT_EQ(MessageBoxText(box), c.message);
    Click(box, IDOK);
    HWND window = WaitForGameWindow(game, L"plug-ins");
    ASSERT_NE(window, nullptr);
    if (!(c.replacement && !c.replacement[0])) {
      ASSERT_EQ(WaitForPixels(window, first), 0u);
      PostKey(window, VK_RETURN);  // the text
      ASSERT_TRUE(WaitForChange(window, first));
      Sleep(200);
      const std::string withText = ClientPixels(window, kWidth, kHeight);
      PostKey(window, VK_RETURN);  // the change to the next picture
      int between = 0;
      for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(20)) {
        const std::string shot = ClientPixels(window, kWidth, kHeight);
        if (Differing(shot, second) == 0) break;
        between += Differing(shot, withText) != 0;
      }
      EXPECT_EQ(WaitForPixels(window, second, 100), 0u);
      if (c.cuts) {
        EXPECT_EQ(between, 0) << "a cut shows nothing between the pictures";
      }
    }
    PostKey(window, VK_ESCAPE);
    EXPECT_EQ(WaitForExit(game), 0);
    Close(game);
    for (int i = 1; i <= 2; ++i)
      ASSERT_TRUE(CopyFileA(Discs(("disc1/game/asagi" + std::to_string(i) + ".bmp").c_str()).c_str(),
                            (std::string(kCopy) + "asagi" + std::to_string(i) + ".bmp").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(Discs("disc1/game/tapwatch.dll").c_str(), (std::string(kCopy) + "tapwatch.dll").c_str(),
                          FALSE));
  }
}

TEST(SampleGame, NamesTheFileLineAndFaultOfABadScript) {
  ASSERT_NO_FATAL_FAILURE(CopyGameFolder());
  ASSERT_TRUE(CopyFileA(WindowsPath(std::string(DEXO_GAME_TEST_PICTURES) + "/small.bmp").c_str(),
                        "C:\\game\\small.bmp", FALSE));
  const std::wstring path = L"C:\\game\\scene.txt";
  struct Case {
    const char* script;
    std::wstring message;
  } cases[] = {
      {"picture \"asagi1.bmp\"\r\nwait\r\nshow \"asagi2.bmp\"\r\n", path + L" の 3 行目: 知らない命令です。"},
      {"; start\r\npicture \"asagi9.bmp\"\r\nwait\r\n", path + L" の 2 行目: 画像「asagi9.bmp」を読み込めません。"},
      {"picture \"asagi1.bmp\"\r\nwhirl \"asagi2.bmp\", soon\r\n",
       path + L" の 2 行目: 時間は0から60000までのミリ秒で書いてください。"},
      {"picture \"asagi1.bmp\"\r\nwhirl \"small.bmp\", 100\r\n",
       path + L" の 2 行目: 画像「small.bmp」の大きさ 320×240 が最初の画像の 640×480 と違います。"},
      {"wait\r\n", path + L": 画像を表示する命令がありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_TRUE(WriteFileBytes("C:\\game\\scene.txt", c.script));
    Process game;
    ASSERT_NO_FATAL_FAILURE(StartGame(kCopy, L"", kCopy, &game));
    HWND box = WaitForWindow(L"エラー", game.id);
    ASSERT_NE(box, nullptr) << DescribeScreen();
    EXPECT_EQ(MessageBoxText(box), c.message);
    Click(box, IDOK);
    EXPECT_EQ(WaitForExit(game), 1);
    Close(game);
  }
  // No script at all.
  DeleteFileA("C:\\game\\scene.txt");
  Process game;
  ASSERT_NO_FATAL_FAILURE(StartGame(kCopy, L"", kCopy, &game));
  HWND box = WaitForWindow(L"エラー", game.id);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), path + L" を読み込めません。");
  Click(box, IDOK);
  EXPECT_EQ(WaitForExit(game), 1);
  Close(game);
}

// A game folder whose name Shift-JIS has no bytes for (a player's Korean
// folder): the game finds its script, pictures and plug-ins there, its
// title is the script's on every system locale (the script sets it again
// once tapwatch.dll has subclassed the window), and a box about the script
// names the folder as it is.
TEST(SampleGame, RunsFromAHangulFolderWithTheScriptsTitle) {
  if (GetVersion() & 0x80000000u) GTEST_SKIP() << "Windows 98 and ME name files in the system's code page only";
  ASSERT_NO_FATAL_FAILURE(CopyGameFolder());
  const std::wstring folder = L"C:\\게임\\";
  const std::string script = ReadFileBytes(std::string(kCopy) + "scene.txt");
  ASSERT_TRUE(WriteFileBytes(std::string(kCopy) + "scene.txt", "picture \"asagi1.bmp\"\r\nwait\r\nshow \"x\"\r\n"));
  ASSERT_TRUE(MoveFileW(L"C:\\game", L"C:\\게임"));
  Process game = Start(folder + L"asagi.exe", L"asagi.exe", folder);
  ASSERT_NE(game.handle, nullptr);
  HWND box = WaitForWindow(L"エラー", game.id);
  ASSERT_NE(box, nullptr) << DescribeScreen();
  EXPECT_EQ(MessageBoxText(box), folder + L"scene.txt の 3 行目: 知らない命令です。");
  Click(box, IDOK);
  EXPECT_EQ(WaitForExit(game), 1);
  Close(game);

  ASSERT_TRUE(MoveFileW(L"C:\\게임", L"C:\\game"));
  ASSERT_TRUE(WriteFileBytes(std::string(kCopy) + "scene.txt", script));
  ASSERT_TRUE(MoveFileW(L"C:\\game", L"C:\\게임"));
  game = Start(folder + L"asagi.exe", L"asagi.exe", folder);
  ASSERT_NE(game.handle, nullptr);
  HWND window = WaitForGameWindow(game);
  ASSERT_NE(window, nullptr);
  Sleep(1000);
  EXPECT_EQ(Title(window), kCaption);
  EXPECT_EQ(Text(window), kCaption) << "asked through the window's procedures, tapwatch's too";
  EXPECT_EQ(CountWindows(game.id, L"注意"), 0) << DescribeScreen();  // both plug-ins loaded
  Close(window);
  EXPECT_EQ(WaitForExit(game), 0);
  Close(game);
}

TEST(SampleGame, ShowsTheTransitionsFrameRateInItsTitle) {
  ASSERT_NO_FATAL_FAILURE(CopyGameFolder());
  ASSERT_TRUE(WriteFileBytes("C:\\game\\scene.txt",
                             "title \"rate\"\r\npicture \"asagi1.bmp\"\r\nwait\r\nwhirl \"asagi2.bmp\", 3000\r\nwait\r\n"));
  Process game;
  ASSERT_NO_FATAL_FAILURE(StartGame(kCopy, L" --frames-per-second", kCopy, &game));
  HWND window = WaitForGameWindow(game, L"rate");
  ASSERT_NE(window, nullptr);
  const Pictures p(kCopy);
  ASSERT_EQ(WaitForPixels(window, p.shown[1]), 0u);
  PostKey(window, VK_RETURN);
  ASSERT_EQ(WaitForPixels(window, p.shown[2], 15000), 0u);
  Sleep(200);
  const std::wstring title = Text(window);
  double rate = 0;
  EXPECT_EQ(swscanf(title.c_str(), L"rate  %lf fps", &rate), 1) << "title: " << title.size();
  EXPECT_GT(rate, 0.0);
  printf("frame rate of a 640 x 480 transition in the game: %.1f fps\n", rate);
  PostKey(window, VK_ESCAPE);
  EXPECT_EQ(WaitForExit(game), 0);
  Close(game);

  // An option it does not know: the usage, and 2.
  ASSERT_NO_FATAL_FAILURE(StartGame(kCopy, L" --fast", kCopy, &game));
  HWND box = WaitForWindow(L"エラー", game.id);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box).substr(0, 4), L"使い方:");
  Click(box, IDOK);
  EXPECT_EQ(WaitForExit(game), 2);
  Close(game);
}

}  // namespace
