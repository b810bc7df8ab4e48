// The Windows side's wide calls against the real system, one fact a test:
// Shift-JIS names reach Windows as what they say on every locale, and names
// code page 932 cannot hold (Hangul) come and go whole. Run under the
// default Japanese locale and, by the locale matrix, under others, where
// the ANSI functions would read these bytes through the wrong code page.
#include "windows_wide.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "fake_user_interface.h"
#include "file_system.h"
#include "processes.h"
#include "shell_link.h"
#include "store.h"
#include "user_interface.h"
#include "wide_text.h"
#include "windows_driver.h"
#include "windows_platform.h"
#include "windows_shell_link.h"

namespace {

// The installer's bytes for a wide literal. The cast holds because wchar_t is 16 bits on Windows,
// as WideUnit is.
std::string Internal(const wchar_t* wide) {
  char text[1024];
  EXPECT_GE(TextFromWide((const WideUnit*)wide, text, sizeof text), 0);
  return text;
}

// Hangul stays out of the assertions, whose texts are code page 932.
const wchar_t kGame[] = L"C:\\게임";
const wchar_t kGameFile[] = L"C:\\게임\\소프트.txt";
const wchar_t kGameLink[] = L"C:\\星詠みソフト\\소프트ゲーム.lnk";
const wchar_t kGameExe[] = L"C:\\게임\\asagi.exe";
const wchar_t kProfile[] = L"C:\\김";

// A folder the test needs, also when an earlier test in the same prefix made it.
bool Folder(const wchar_t* path) { return CreateDirectoryW(path, 0) || GetLastError() == ERROR_ALREADY_EXISTS; }

DWORD Attributes(const wchar_t* path) { return GetFileAttributesW(path); }
bool IsFolder(const wchar_t* path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

struct WideWindows : ::testing::Test {
  void SetUp() override { UseWindowsPlatform(); }
};

TEST_F(WideWindows, AFolderWhoseNameEndsInTrailByte5CIsOneFolderOfThatName) {
  ASSERT_EQ(Files().CreateFolder("C:\\星詠みソフト"), 1);
  EXPECT_TRUE(IsFolder(L"C:\\星詠みソフト"));
  // ソ is the bytes 83 5C; no folder cut off after it may be left beside the full name.
  EXPECT_EQ(Attributes(L"C:\\星詠みソ"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WideWindows, AHangulFolderIsMadeAndListedWithTheSameBytes) {
  std::string folder = Internal(L"C:\\게임");
  ASSERT_EQ(Files().CreateFolder(folder.c_str()), 1);
  EXPECT_TRUE(IsFolder(kGame));
  FoundEntry entry;
  FolderSearch* search = Files().FindFirst("C:\\*", &entry);
  ASSERT_TRUE(search);
  bool found = false;
  // FindFirst has already filled entry, so it is compared before the first FindNext. The substr(3)
  // drops "C:\", since a search gives bare names.
  do found = found || std::string(entry.name) == folder.substr(3);
  while (Files().FindNext(search, &entry));
  Files().FindClose(search);
  EXPECT_TRUE(found);
}

TEST_F(WideWindows, AFileInAHangulFolderIsWrittenReadRenamedAndDeleted) {
  ASSERT_TRUE(Folder(kGame));
  std::string file = Internal(L"C:\\게임\\표.txt"), renamed = Internal(L"C:\\게임\\소프트.txt");
  FileStream* out = Files().Open(file.c_str(), kOpenWrite);
  ASSERT_TRUE(out);
  EXPECT_EQ(Files().Write(out, "bytes", 5), 5);
  Files().Close(out);
  long length = 0;
  EXPECT_EQ(Files().FileLength(file.c_str(), &length), 1);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(Files().RenameFile(file.c_str(), renamed.c_str()), 1);
  EXPECT_NE(Attributes(kGameFile), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Files().TestPath(file.c_str()), kPathMissing);
  EXPECT_EQ(Files().DeleteFile(renamed.c_str()), 1);
  std::string game = Internal(kGame);
  // A folder can be removed only when empty, so the renamed file has to be deleted first.
  EXPECT_EQ(Files().RemoveFolder(game.c_str()), 1);
  EXPECT_EQ(Attributes(kGame), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WideWindows, ABytesSequenceThatIsNoCharacterNamesNoFile) {
  // 85 40 is a lead and trail byte with no character in code page 932, and the 83 below ends its
  // path without a trail byte. Neither path converts to UTF-16, so both calls must fail instead of
  // making a file under some other name.
  EXPECT_EQ(Files().CreateFolder("C:\\\x85\x40"), 0);
  EXPECT_EQ(Files().Open("C:\\a\x83", kOpenWrite), nullptr);
}

TEST_F(WideWindows, ATextValueIsStoredAsTheUtf16OfItsShiftJis) {
  StoreKey key;
  ASSERT_EQ(Registry().CreateKey(kStoreCurrentUser, "Software\\星詠みソフト\\浅葱の記憶", &key), 1);
  const char text[] = "星詠みソフト";
  // The size handed in counts the zero byte, as the registry expects of a text.
  ASSERT_EQ(Registry().SetValue(key, "publisher", kStoreText, text, sizeof text), 1);
  Registry().CloseKey(key);
  HKEY h;
  ASSERT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, L"Software\\星詠みソフト\\浅葱の記憶", &h), ERROR_SUCCESS);
  wchar_t wide[64] = L"";
  DWORD size = sizeof wide, type = 0;
  EXPECT_EQ(RegQueryValueExW(h, L"publisher", 0, &type, (BYTE*)wide, &size), ERROR_SUCCESS);
  RegCloseKey(h);
  EXPECT_EQ(type, (DWORD)REG_SZ);
  EXPECT_EQ(std::wstring(wide), L"星詠みソフト");
  // The stored size is in UTF-16 bytes with the zero: six characters and the zero make 14, where
  // the Shift-JIS text handed in took 13.
  EXPECT_EQ(size, sizeof L"星詠みソフト");
}

TEST_F(WideWindows, AValueAnAnsiWriterOnAJapaneseSystemStoredReadsAsItsBytes) {
  HKEY h;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\Hoshiyomi\\AsagiNoKioku", &h), ERROR_SUCCESS);
  const wchar_t path[] = L"C:\\Program Files\\表能\\十予申\\";
  // Written with the wide call, so the registry holds the same UTF-16 whatever the locale of the
  // test run.
  ASSERT_EQ(RegSetValueExW(h, L"gamedir", 0, REG_SZ, (const BYTE*)path, sizeof path), ERROR_SUCCESS);
  RegCloseKey(h);
  StoreKey key;
  ASSERT_EQ(Registry().OpenKey(kStoreCurrentUser, "Software\\Hoshiyomi\\AsagiNoKioku", &key), 1);
  char value[260];
  unsigned size = sizeof value;
  EXPECT_EQ(Registry().QueryValue(key, "gamedir", value, &size), 1);
  Registry().CloseKey(key);
  EXPECT_EQ(std::string(value), "C:\\Program Files\\表能\\十予申\\");
  // The size comes back in the installer's bytes with the zero: 17 + 5 + 7 + 1 = 30, not the 50
  // bytes the UTF-16 takes in the registry.
  EXPECT_EQ(size, sizeof "C:\\Program Files\\表能\\十予申\\");
}

TEST_F(WideWindows, AHangulTextValueTooLongForTheBufferIsRefusedWithItsSize) {
  StoreKey key;
  ASSERT_EQ(Registry().CreateKey(kStoreCurrentUser, "Software\\Hoshiyomi", &key), 1);
  std::string folder = Internal(L"C:\\게임\\");  // 3 + 8 + 1 bytes
  ASSERT_EQ(Registry().SetValue(key, "gamedir", kStoreText, folder.c_str(), (unsigned)folder.size() + 1), 1);
  char value[260];
  // Less than the 13 bytes needed with the zero, so the first query has to refuse.
  unsigned size = 8;
  EXPECT_EQ(Registry().QueryValue(key, "gamedir", value, &size), 0);
  EXPECT_EQ(size, folder.size() + 1);
  // The size is both input and output: the refused call left the needed size in it, so the
  // buffer's room is set again before the second query.
  size = sizeof value;
  EXPECT_EQ(Registry().QueryValue(key, "gamedir", value, &size), 1);
  Registry().CloseKey(key);
  EXPECT_EQ(std::string(value), folder);
}

TEST_F(WideWindows, AShortcutWithJapaneseAndHangulNamesIsSavedUnderThoseNames) {
  UseWindowsShellLinks();
  ASSERT_TRUE(Folder(L"C:\\星詠みソフト"));
  ASSERT_TRUE(Folder(kGame));
  // The name mixes plain Shift-JIS with escapes for the Hangul, so both kinds of character must
  // convert within one path.
  std::string link = "C:\\星詠みソフト\\" + Internal(L"소프트") + "ゲーム.lnk";
  std::string target = Internal(kGameExe), folder = Internal(kGame);
  EXPECT_EQ(Links().CreateShortcut(link.c_str(), target.c_str(), folder.c_str()), 1);
  // No test here makes asagi.exe, so the shortcut has to be saved although its target does not
  // exist.
  EXPECT_NE(Attributes(kGameLink), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WideWindows, AShortcutInAFolderThatIsMissingIsNotMade) {
  UseWindowsShellLinks();
  EXPECT_EQ(Links().CreateShortcut("C:\\無い\\浅葱の記憶.lnk", "C:\\asagi.exe", "C:\\"), 0);
}

TEST_F(WideWindows, AMessageBoxShowsItsJapaneseText) {
  std::wstring shown;
  // The message box holds up the thread that shows it until it is answered, so a second thread,
  // started beforehand, finds the box by title and process, reads its text and presses OK.
  std::thread reader([&] {
    HWND box = driver::WaitForWindow(L"インストールエラー", GetCurrentProcessId());
    if (!box) return;
    shown = driver::MessageBoxText(box);
    driver::Click(box, IDOK);
  });
  Ui().MessageBox(0, "ショートカット\"表.lnk\"を作成できませんでした。", "インストールエラー", kMbOk);
  // The join comes before shown is read, because the reader thread writes it without a lock.
  reader.join();
  EXPECT_EQ(shown, L"ショートカット\"表.lnk\"を作成できませんでした。");
}

TEST_F(WideWindows, TheUsersTempFolderInAHangulProfileComesBackWhole) {
  ASSERT_TRUE(Folder(kProfile));
  const wchar_t temp[] = L"C:\\김\\";
  // TMP is the first variable Windows consults for the temporary folder. The change stays in this
  // process after the test.
  ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", temp));
  char got[260];
  int n = System().GetUserTempFolder(got, sizeof got);
  std::string expected = Internal(temp);
  // A failed call gives an empty string here, so the comparison fails without reading the unset
  // buffer.
  EXPECT_EQ(std::string(got, n > 0 ? n : 0), expected);
}

TEST_F(WideWindows, AProgramStartsInAHangulFolderWithAHangulCommandLine) {
  ASSERT_TRUE(Folder(kGame));
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  std::string cmd = Internal((std::wstring(system) + L"\\cmd.exe").c_str());
  // The output file has no folder of its own, so it lands in the program's starting folder.
  // Finding it in C:\게임 afterwards proves that both the folder and the command line arrived whole.
  std::string line = "cmd.exe /c echo x>" + Internal(L"표게임.txt");
  std::string folder = Internal(L"C:\\게임");
  ProgramStart start = {cmd.c_str(), line.c_str(), 0, 0, folder.c_str()};
  StartedProgram started;
  ASSERT_EQ(System().StartProgram(start, &started), 1);
  // The file is looked for only after the program has ended. Both handles in started belong to the
  // caller, which closes them.
  System().WaitForProgram(started.process);
  System().CloseHandle(started.process);
  System().CloseHandle(started.thread);
  const wchar_t written[] = L"C:\\게임\\표게임.txt";
  EXPECT_NE(Attributes(written), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WideWindows, AUserTextTooLongIsCutAtACharacterNeverInsideAnEscape) {
  // With 70 escapes the text needs 283 bytes and a zero, more than the 260 bytes of cut.
  std::wstring folder = L"C:\\" + std::wstring(70, (wchar_t)0xAC8C);  // 3 + 70 * 4 bytes
  char cut[260];
  int n = CutTextOfWide(folder.c_str(), cut, sizeof cut);
  // 3 + 64 * 4 = 259 bytes, which with the zero fill the buffer exactly; a 65th escape would need
  // four more.
  EXPECT_EQ(n, 3 + 64 * kWideEscapeBytes);
  WideUnit back[260];
  // Reading the cut text back gives 67 whole units, which shows that the last escape kept both its
  // halves.
  ASSERT_EQ(WideFromText(cut, back, 260), 3 + 64);
  EXPECT_EQ(std::wstring((const wchar_t*)back), folder.substr(0, 3 + 64));
  EXPECT_EQ(TextOfWide(folder.c_str(), cut, sizeof cut), 0);  // whole or not at all
}

}  // namespace
