// The options dialog and the install completion under Wine, with the real
// dialog, progress windows, registry and shell link, driven from outside as
// a user would: the destination field set, buttons pressed, boxes answered.
// The shortcut files' contents are read afterwards by lnkinfo
// (check_install_game.sh), independently of Wine's shell.
#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "windows_driver.h"

using namespace driver;

namespace {

const wchar_t kDialogTitle[] = L"浅葱の記憶のインストール";
const char kRecordKey[] = "software\\Hoshiyomi\\AsagiNoKioku";
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kFolder[] = "C:\\Games\\AsagiNoKioku\\";
// The same ids stand in the table of expected controls in the last test; a renumbered dialog needs
// both changed.
enum { kStart = 1005, kNotes = 1006, kOptions = 1007, kDestination = 1008 };

// The sample folder is a Unix path, so it goes through Wine's Z: drive.
std::string Sample(const char* relative) { return WindowsPath(std::string(DEXO_SAMPLE_DIR) + "/" + relative); }

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  // After the loop, start is just past the last CR LF, so it equals the size only when nothing
  // follows. An empty file passes and gives no lines.
  EXPECT_EQ(start, bytes.size()) << "a line without its CR LF";
  return lines;
}

std::vector<std::wstring> Options(HWND dialog) {
  HWND combo = GetDlgItem(dialog, kOptions);
  std::vector<std::wstring> entries;
  int count = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    wchar_t text[300] = L"";
    // CB_GETLBTEXT is told no buffer size, so each entry has to fit into the 300 characters.
    SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)text);
    entries.push_back(text);
  }
  return entries;
}

// The disc of both sample discs in D:\, so the change statement's probe file
// is there when the prompt is answered; the game's program is a stand-in file.
struct InstallGameUnderWine : ::testing::Test {
  Process program;
  // Members are initialised in the order of their declaration: programs has to stand before menu,
  // which is built from it.
  std::string programs = RegistryValue(kShellFolders, "Programs");
  std::string menu = programs + "\\星詠みソフト\\浅葱の記憶";

  void SetUp() override {
    ASSERT_EQ(CopyTree(Sample("disc1"), "D:"), "");
    ASSERT_EQ(CopyTree(Sample("disc2"), "D:"), "");
    ASSERT_TRUE(WriteFileBytes("D:\\game\\asagi.exe", "stand-in"));
    ASSERT_NE(programs, "<no value>");
  }
  void TearDown() override { Close(program); }

  // Starts the installation as from the disc program D:\installer.exe.
  HWND OpenDialog() {
    // The first word of the command line takes the program name's place; D:\installer.exe is its
    // first real argument.
    program = Start(Wide(WindowsPath(DEXO_INSTALL_GAME_EXE)), L"install_game_program.exe D:\\installer.exe", L"D:\\");
    EXPECT_NE(program.handle, nullptr);
    return WaitFor(kDialogTitle);
  }
  // A window of the program with this title; a fatal box instead fails at once.
  HWND WaitFor(const std::wstring& title) {
    // 400 looks with 50 ms between them make about 20 seconds. Each look also checks for the error
    // box, so a fatal error is reported with its text and not as a missing window.
    for (int i = 0; i < 400; ++i) {
      for (HWND w : TopLevelWindows(program.id)) {
        if (!IsWindowVisible(w)) continue;
        std::wstring t = Text(w);
        if (t == title) return w;
        if (t == L"エラー") {
          ADD_FAILURE() << "fatal box: " << Narrow(MessageBoxText(w));
          return 0;
        }
      }
      Sleep(50);
    }
    ADD_FAILURE() << "no window " << Narrow(title);
    return 0;
  }
  // ASSERT_NE leaves only this helper, not the test that called it; the test goes on and its later
  // checks fail as well. The text is read before the click, because the box goes away afterwards.
  void Answer(const wchar_t* title, const std::wstring& text, int button) {
    HWND box = WaitFor(title);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), text);
    Click(box, button);
  }
  static std::string Narrow(const std::wstring& w) {
    char out[2048] = "";
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, out, sizeof out, 0, 0);
    return out;
  }
};

TEST_F(InstallGameUnderWine, TheDialogShowsTheDiscAndClosingItWritesNothing) {
  // Read beforehand, so the comparison also holds where an earlier installation has left a record.
  std::string before = RegistryValue(kRecordKey, "exepath");
  HWND dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);

  EXPECT_EQ(Text(GetDlgItem(dialog, kNotes)), Wide(ReadFileBytes("D:\\comment.txt")));
  EXPECT_EQ(Text(GetDlgItem(dialog, kDestination)), L"C:\\Program Files\\Hoshiyomi\\");
  EXPECT_EQ(Options(dialog), (std::vector<std::wstring>{L"標準インストール (5Mb必要)", L"最小インストール (4Mb必要)"}));
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, kOptions), CB_GETCURSEL, 0, 0), 0);
  RECT r;
  GetWindowRect(dialog, &r);
  // The dialog must be centred: on a screen 1024 wide, a dialog 400 wide starts at (1024 - 400) /
  // 2 = 312.
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
  EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2);

  driver::Close(dialog);
  // The other test expects 11 after a complete installation, so the exit code tells the two
  // endings apart.
  EXPECT_EQ(WaitForExit(program), 10);
  EXPECT_EQ(RegistryValue(kRecordKey, "exepath"), before);
  EXPECT_FALSE(Exists("C:\\Program Files\\Hoshiyomi"));
  EXPECT_FALSE(Exists(menu));
}

TEST_F(InstallGameUnderWine, AnInstallationCopiesLogsAndLeavesShortcutsAndTheRecord) {
  HWND dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  // The field is read-only to the user; the driver sets it as Browse would.
  SendMessageW(GetDlgItem(dialog, kDestination), WM_SETTEXT, 0, (LPARAM)L"C:\\Games\\");
  Click(dialog, kStart);
  Answer(L"インストールフォルダ作成確認", L"フォルダ\"C:\\Games\\AsagiNoKioku\\\"を作成します。よろしいですか？", IDYES);
  Answer(L"ドライブ入替確認", L"ドライブDに「浅葱の記憶 ディスク2」を入れてＯＫを押してください。", IDOK);
  EXPECT_EQ(WaitForExit(program), 11);

  const std::string folder = kFolder;
  for (const char* f : {"game\\asagi.exe", "game\\scenario.txt", "game\\voice.dat", "movie\\opening.dat"}) {
    std::string name = strchr(f, '\\') + 1;
    std::string installed = folder + (f[0] == 'm' ? "movie\\" : "") + name;
    EXPECT_EQ(ReadFileBytes(installed), ReadFileBytes(std::string("D:\\") + f)) << f;
  }

  std::vector<std::string> log = Lines(ReadFileBytes(folder + "instlog.txt"));
  ASSERT_EQ(log.size(), 22u);
  // The run's begin, the folders Start made, deepest first, then the first
  // disc's title picture for the uninstaller (through a temporary name).
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 6),
            (std::vector<std::string>{"{", "^" + folder, "^C:\\Games\\", ":" + folder + "uninst\\",
                                      "!" + folder + "uninst\\installer.bmp.new",
                                      "!" + folder + "uninst\\installer.bmp"}));
  // The copy's lines: the folder's files in the order the listing gave them.
  std::vector<std::string> gameFiles(log.begin() + 6, log.begin() + 10);
  std::sort(gameFiles.begin(), gameFiles.end());
  EXPECT_EQ(gameFiles, (std::vector<std::string>{folder + "asagi.exe", folder + "scenario.txt", folder + "scene.txt",
                                                 folder + "voice.dat"}));
  std::vector<std::string> rest(log.begin() + 10, log.end());
  const std::string fields = programs + "|星詠みソフト|浅葱の記憶";
  EXPECT_EQ(rest, (std::vector<std::string>{
                      ":" + folder + "movie\\",
                      folder + "movie\\opening.dat",
                      "!" + folder + "uninst\\installer.exe.new",
                      "!" + folder + "uninst\\installer.exe",
                      "!" + folder + "uninst\\install.txt.new",
                      "!" + folder + "uninst\\install.txt",
                      ">浅葱の記憶",
                      "?software\\Hoshiyomi\\AsagiNoKioku",
                      ";" + fields,
                      "*" + fields + "|AsagiNoKioku.lnk",
                      "*" + fields + "|シナリオを読む.lnk",
                      "}",
                  }));
  EXPECT_TRUE(Exists(menu + "\\AsagiNoKioku.lnk"));
  EXPECT_TRUE(Exists(menu + "\\シナリオを読む.lnk"));

  EXPECT_EQ(RegistryValue(kRecordKey, "instdrv"), "D:\\");
  EXPECT_EQ(RegistryValue(kRecordKey, "exepath"), folder + "asagi.exe");
  EXPECT_EQ(RegistryValue(kRecordKey, "instopt"), "0");
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), folder);
}

// A dialog template as the resource holds it (DLGTEMPLATEEX).
struct TemplateItem {
  unsigned id;
  int classOrdinal;  // 0x80 button, 0x81 edit, 0x82 static, 0x85 combo box
  std::wstring text;
  int x, y, cx, cy;
  unsigned style;
};
struct DialogTemplate {
  unsigned style;
  int x, y, cx, cy;
  std::wstring title;
  int pointSize;
  std::wstring font;
  std::vector<TemplateItem> items;
};

// A cursor over the raw template. It knows no end, so the calls must follow the template's layout
// field by field; one field read wrongly shifts all that come after it. The values are taken with
// memcpy because they need not lie on aligned addresses.
class TemplateReader {
 public:
  explicit TemplateReader(const BYTE* bytes) : start_(bytes), p_(bytes) {}
  WORD Word() { WORD w; memcpy(&w, p_, 2); p_ += 2; return w; }
  DWORD Dword() { DWORD d; memcpy(&d, p_, 4); p_ += 4; return d; }
  short Short() { return (short)Word(); }
  void Skip(int n) { p_ += n; }
  // Counts from the template's start, not from address zero: offset 70 moves to 72, and 72 stays.
  void AlignDword() { while ((p_ - start_) % 4) ++p_; }
  // sz_Or_Ord: a string, an ordinal after 0xFFFF (returned as -ordinal), or nothing.
  std::wstring Text(int* ordinal = 0) {
    WORD first = Word();
    if (first == 0xFFFF) {
      // The ordinal's word is read even when nobody wants it, so that the cursor moves past it. It
      // is stored as it stands, 0x80 for a button.
      if (ordinal) *ordinal = Word(); else Word();
      return L"";
    }
    std::wstring s;
    for (WORD c = first; c != 0; c = Word()) s += (wchar_t)c;
    return s;
  }

 private:
  const BYTE* start_;
  const BYTE* p_;
};

DialogTemplate ReadTemplate(HMODULE module, const char* name) {
  DialogTemplate t = {};
  HRSRC found = FindResourceA(module, name, (LPCSTR)RT_DIALOG);
  // A missing resource gives an empty template, which the test then reports through its style and
  // sizes.
  if (!found) return t;
  TemplateReader r((const BYTE*)LockResource(LoadResource(module, found)));
  EXPECT_EQ(r.Word(), 1);       // version
  EXPECT_EQ(r.Word(), 0xFFFF);  // an extended template
  r.Dword();                    // help id
  EXPECT_EQ(r.Dword(), 0u);     // extended style
  t.style = r.Dword();
  int count = r.Word();
  // The comma operator fixes the order of the reads from left to right; as arguments of one call
  // they could run in any order.
  t.x = r.Short(), t.y = r.Short(), t.cx = r.Short(), t.cy = r.Short();
  r.Text();  // menu
  r.Text();  // class
  t.title = r.Text();
  // The font fields are present only with this style; reading them without it would put the items
  // out of step.
  if (t.style & DS_SETFONT) {
    t.pointSize = r.Word();
    r.Word();   // weight
    r.Skip(2);  // italic, character set
    t.font = r.Text();
  }
  for (int i = 0; i < count; ++i) {
    r.AlignDword();
    TemplateItem item = {};
    r.Dword();  // help id
    EXPECT_EQ(r.Dword(), 0u);
    item.style = r.Dword();
    item.x = r.Short(), item.y = r.Short(), item.cx = r.Short(), item.cy = r.Short();
    item.id = r.Dword();
    // Stays -1 when the class is given by name instead of by ordinal, and so matches no expected
    // control.
    item.classOrdinal = -1;
    r.Text(&item.classOrdinal);
    item.text = r.Text();
    // The word is the length of the item's creation data, which is skipped; with 0 the cursor
    // stays where it is.
    r.Skip(r.Word());
    t.items.push_back(item);
  }
  return t;
}

TEST(InstallOptionsTemplate, IsTheTabledDialog) {
  // Loaded as data, the program's code does not run. ReadTemplate copies the texts into strings,
  // so they do not depend on the module staying loaded.
  HMODULE program = LoadLibraryExA(WindowsPath(DEXO_INSTALL_GAME_EXE).c_str(), 0, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  DialogTemplate t = ReadTemplate(program, "IDD_INSTSUBDLG");
  EXPECT_EQ(t.style, (unsigned)(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(t.cx, 221);
  EXPECT_EQ(t.cy, 201);
  EXPECT_EQ(t.title, L"");
  EXPECT_EQ(t.pointSize, 9);
  EXPECT_EQ(t.font, L"ＭＳ Ｐゴシック");
  const unsigned child = WS_CHILD | WS_VISIBLE;
  // Compared by position, so the order of the controls in the template counts too.
  const TemplateItem expected[] = {
      {1005, 0x80, L"インストール開始", 141, 161, 73, 33, child | WS_TABSTOP | BS_PUSHBUTTON},
      {1006, 0x81, L"", 7, 7, 207, 113,
       child | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_READONLY | WS_VSCROLL},
      {1007, 0x85, L"", 7, 179, 133, 96, child | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL},
      {1008, 0x81, L"", 7, 142, 160, 15, child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY},
      {1009, 0x80, L"参照", 177, 141, 37, 16, child | WS_TABSTOP | BS_PUSHBUTTON},
      {0xFFFFFFFF, 0x82, L"インストール先（存在しない場合、新しく作成します。）", 7, 127, 207, 11,
       child | WS_GROUP | SS_LEFT},
      {0xFFFFFFFF, 0x82, L"インストールオプション", 7, 165, 121, 9, child | WS_GROUP | SS_LEFT},
  };
  // Has to stop the test on a mismatch, because the loop indexes expected by the template's own
  // count.
  ASSERT_EQ(t.items.size(), sizeof expected / sizeof expected[0]);
  for (size_t i = 0; i < t.items.size(); ++i) {
    const TemplateItem& a = t.items[i];
    const TemplateItem& e = expected[i];
    EXPECT_EQ(a.id, e.id) << i;
    EXPECT_EQ(a.classOrdinal, e.classOrdinal) << i;
    EXPECT_EQ(a.text, e.text) << i;
    EXPECT_EQ(a.x, e.x) << i;
    EXPECT_EQ(a.y, e.y) << i;
    EXPECT_EQ(a.cx, e.cx) << i;
    EXPECT_EQ(a.cy, e.cy) << i;
    EXPECT_EQ(a.style, e.style) << i << std::hex << " " << a.style << " " << e.style;
  }
  FreeLibrary(program);
}

}  // namespace
