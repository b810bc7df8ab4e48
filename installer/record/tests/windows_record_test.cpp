// The record against the real registry, and uninstalls of real files.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "fake_user_interface.h"
#include "file_system.h"
#include "install_log.h"
#include "install_record.h"
#include "install_settings.h"
#include "installer_state.h"
#include "messages.h"
#include "record_cases.h"
#include "store.h"
#include "text_file.h"
#include "uninstall.h"
#include "windows_platform.h"

namespace {

TEST(RecordCases, RealRegistry) {
  UseWindowsPlatform();
  RunRecordCases(Registry());
}

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

void MakeFile(const std::string& path) {
  FileStream* f = Files().Open(path.c_str(), kOpenWrite);
  ASSERT_TRUE(f) << path;
  Files().Write(f, "bytes", 5);
  Files().Close(f);
}

bool Exists(const std::string& path) { return PathExists(path.c_str()); }

struct Installation {
  std::string folder;  // the installation folder, ending in a backslash
  std::string log;
  std::vector<std::string> files, folders;  // as logged
  std::string logged;                       // the log's lines, each with "\n"
};

// Lays out a game as the installer would leave it: the installation folder
// (no line), copied files in nested folders with their folder lines, the
// caption and record lines, the two Start-menu folders and the shortcut
// files, and the four record values.
Installation Install(const char* title, const std::string& programs) {
  Installation in;
  in.folder = std::string("C:\\ゲーム\\") + title + "\\";
  Files().CreateFolder("C:\\ゲーム");
  Files().CreateFolder(in.folder.c_str());
  in.log = in.folder + "instlog.txt";
  CreateInstallLog(in.log.c_str());
  auto line = [&](const std::string& text) {
    AppendInstallLog(in.log.c_str(), text.c_str());
    in.logged += text + "\n";
  };
  auto folder = [&](const std::string& path) {
    Files().CreateFolder(path.c_str());
    line(":" + path);
    in.folders.push_back(path);
  };
  auto file = [&](const std::string& path) {
    MakeFile(path);
    line(path);
    in.files.push_back(path);
  };
  file(in.folder + "game.exe");
  folder(in.folder + "data\\");
  file(in.folder + "data\\表示.dat");
  folder(in.folder + "data\\ソフト\\");
  file(in.folder + "data\\ソフト\\能力.txt");
  file(in.folder + "data\\ソフト\\b.txt");
  line(">ゲーム");
  line(std::string("?") + RecordKeyPath);
  std::string maker = programs + "\\メーカー";
  std::string menu = maker + "\\" + title;
  Files().CreateFolder(maker.c_str());
  Files().CreateFolder(menu.c_str());
  line(":" + menu);
  line(":" + maker);
  in.folders.push_back(menu);
  in.folders.push_back(maker);
  file(menu + "\\" + title + ".lnk");
  file(menu + "\\説明書.lnk");
  WriteRecordValue("D:\\", RecordKeyPath, "instdrv");
  WriteRecordValue((in.folder + "game.exe").c_str(), RecordKeyPath, "exepath");
  WriteRecordValue("0", RecordKeyPath, "instopt");
  WriteRecordValue(in.folder.c_str(), RecordKeyPath, "gamedir");
  return in;
}

// The record, and the settings that name the game's Start-menu folders.
void UseRecord(const char* brand, const char* title) {
  snprintf(BrandKeyPath, sizeof BrandKeyPath, "software\\%s", brand);
  snprintf(RecordKeyPath, sizeof RecordKeyPath, "software\\%s\\%s", brand, title);
  snprintf(InstallSettings.maker, sizeof InstallSettings.maker, "メーカー");
  snprintf(InstallSettings.caption, sizeof InstallSettings.caption, "%s", title);
}

bool KeyExists(const char* path) {
  StoreKey key;
  if (!Registry().OpenKey(kStoreCurrentUser, path, &key)) return false;
  Registry().CloseKey(key);
  return true;
}

TEST(UninstallGame, RemovesWhatTheInstallationLoggedAndNothingElse) {
  UseWindowsPlatform();
  // A real box would wait for a click: none may come.
  FakeUserInterface ui;
  UseUi(&ui);
  char programs[kPathSize];
  ASSERT_EQ(ReadRecordValue(programs, kShellFolders, "Programs", kPathSize), 1);
  ASSERT_TRUE(Exists(programs)) << programs;

  // Two titles of one brand; the second is uninstalled last.
  UseRecord("デクソ", "Second");
  Installation second = Install("Second", programs);
  UseRecord("デクソ", "First");
  Installation first = Install("First", programs);
  std::string kept = first.folder + "data\\ソフト\\save.dat";  // put in by hand
  MakeFile(kept);

  // The log on disk: every line ends in CR LF.
  static char bytes[4096];
  int length = ReadByteFile(first.log.c_str(), bytes, sizeof bytes);
  std::string crlf;
  for (char c : first.logged) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(std::string(bytes, length < 0 ? 0 : length), crlf);

  ASSERT_EQ(UninstallGame(), 1);
  for (auto& f : first.files) EXPECT_FALSE(Exists(f)) << f;
  EXPECT_FALSE(Exists(first.log));
  EXPECT_TRUE(Exists(kept));
  EXPECT_TRUE(Exists(first.folder + "data\\ソフト"));
  EXPECT_TRUE(Exists(first.folder + "data"));
  EXPECT_TRUE(Exists(first.folder));
  EXPECT_FALSE(Exists(std::string(programs) + "\\メーカー\\First"));
  EXPECT_TRUE(Exists(std::string(programs) + "\\メーカー"));  // holds the second title's folder
  EXPECT_FALSE(KeyExists("software\\デクソ\\First"));
  EXPECT_TRUE(KeyExists("software\\デクソ"));  // holds the second title's key
  for (auto& f : second.files) EXPECT_TRUE(Exists(f)) << f;

  UseRecord("デクソ", "Second");
  ASSERT_EQ(UninstallGame(), 1);
  for (auto& f : second.files) EXPECT_FALSE(Exists(f)) << f;
  EXPECT_FALSE(Exists(second.folder + "data\\ソフト"));
  // The copy logs a folder before its subfolders: in forward order the
  // parent still held its subfolder when its line came, and it goes with
  // the installation folder once everything in them has gone.
  EXPECT_FALSE(Exists(second.folder + "data"));
  EXPECT_FALSE(Exists(std::string(programs) + "\\メーカー\\Second"));
  EXPECT_FALSE(Exists(std::string(programs) + "\\メーカー"));
  EXPECT_FALSE(Exists(second.log));
  EXPECT_FALSE(Exists(second.folder));
  EXPECT_TRUE(Exists("C:\\ゲーム"));
  EXPECT_TRUE(Exists(programs));
  char value[kPathSize];
  const char* names[] = {"gamedir", "exepath", "instdrv", "instopt"};
  for (const char* n : names) EXPECT_EQ(ReadRecordValue(value, RecordKeyPath, n, kPathSize), 0) << n;
  EXPECT_FALSE(KeyExists("software\\デクソ\\Second"));
  EXPECT_FALSE(KeyExists("software\\デクソ"));
  EXPECT_TRUE(KeyExists("software"));
  EXPECT_TRUE(ui.shown.empty());
}

TEST(UninstallGame, AMissingLogDeletesNothing) {
  UseWindowsPlatform();
  char programs[kPathSize];
  ASSERT_EQ(ReadRecordValue(programs, kShellFolders, "Programs", kPathSize), 1);
  UseRecord("デクソ", "Title");
  Installation in = Install("Title", programs);
  ASSERT_EQ(Files().DeleteFile(in.log.c_str()), 1);

  // A real box would wait for a click; its texts are shown natively.
  FakeUserInterface ui;
  UseUi(&ui);
  EXPECT_EQ(UninstallGame(), 0);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, kMsgLogCannotRead);
  for (auto& f : in.files) EXPECT_TRUE(Exists(f)) << f;
  for (auto& f : in.folders) EXPECT_TRUE(Exists(f)) << f;
  char value[kPathSize];
  EXPECT_EQ(ReadRecordValue(value, RecordKeyPath, "gamedir", kPathSize), 1);
}

TEST(UninstallGame, AFileHeldOpenFailsTheUninstallUntilItIsClosedAndAReadOnlyOneGoes) {
  UseWindowsPlatform();
  FakeUserInterface ui;
  UseUi(&ui);
  char programs[kPathSize];
  ASSERT_EQ(ReadRecordValue(programs, kShellFolders, "Programs", kPathSize), 1);
  UseRecord("デクソ", "Title");
  Installation in = Install("Title", programs);
  const std::string held = in.folder + "data\\ソフト\\能力.txt";
  const std::string readOnly = in.folder + "game.exe";
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  HANDLE h = CreateFileA(held.c_str(), GENERIC_READ, 0, 0, OPEN_EXISTING, 0, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);

  EXPECT_EQ(UninstallGame(), 0);
  EXPECT_TRUE(Exists(held));
  EXPECT_FALSE(Exists(readOnly));
  EXPECT_FALSE(Exists(in.folder + "data\\表示.dat"));
  static char bytes[4096];
  int length = ReadByteFile(in.log.c_str(), bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, length < 0 ? 0 : length),
            ":" + in.folder + "data\\\r\n:" + in.folder + "data\\ソフト\\\r\n" + held + "\r\n>ゲーム\r\n?" +
                RecordKeyPath + "\r\n");
  char value[kPathSize];
  EXPECT_EQ(ReadRecordValue(value, RecordKeyPath, "gamedir", kPathSize), 1);

  CloseHandle(h);
  EXPECT_EQ(UninstallGame(), 1);
  EXPECT_FALSE(Exists(in.folder));
  EXPECT_EQ(ReadRecordValue(value, RecordKeyPath, "gamedir", kPathSize), 0);
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
