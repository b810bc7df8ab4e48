// The real installer under Wine: every installation uninstalls wherever the
// Start menu stands now (moved, another user's, on a network share), nothing
// is deleted through a link in the game folder, and an uninstall killed
// while it rewrote its log is finished, or refused, by the next one, never
// reported as done with files left.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <string>

#include "uninstall_session.h"
#include "windows_driver.h"

using namespace driver;
using namespace session;

namespace {

const char kFolder[] = "C:\\Games\\AsagiNoKioku\\";
const char kLog[] = "C:\\Games\\AsagiNoKioku\\instlog.txt";
const char kMaker[] = "\\星詠みソフト";
const char kGameMenu[] = "\\星詠みソフト\\浅葱の記憶";
const char kShortcut[] = "\\星詠みソフト\\浅葱の記憶\\AsagiNoKioku.lnk";

bool SetProgramsFolder(const std::string& folder) {
  HKEY key;
  if (RegCreateKeyA(HKEY_CURRENT_USER, kShellFolders, &key) != ERROR_SUCCESS) return false;
  LONG r = RegSetValueExA(key, "Programs", 0, REG_SZ, (const BYTE*)folder.c_str(), (DWORD)folder.size() + 1);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

// The prefix's Unix path: C: is its drive_c, a server's share its dosdevices\unc.
std::string PrefixFolder() {
  const char* prefix = getenv("WINEPREFIX");
  return prefix ? prefix : "";
}

// A Unix symbolic link at link (a path on C:) to target (a path on C:),
// made by ln, which Wine starts as it starts any program (with no handle to
// wait on: the link is waited for instead).
bool MakeFolderLink(const std::string& link, const std::string& target) {
  auto onUnix = [](std::string path) {
    for (char& c : path)
      if (c == '\\') c = '/';
    return PrefixFolder() + "/drive_c" + path.substr(2);
  };
  // A Unix program comes without a process handle.
  Process ln = Start(L"Z:\\bin\\ln", Wide("ln -s " + onUnix(target) + " " + onUnix(link)), L"");
  Close(ln);
  return WaitUntil([&] {
    DWORD attributes = GetFileAttributesA(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  });
}

struct UninstallBoundsUnderWine : UninstallSession {
  std::string programs = RegistryValue(kShellFolders, "Programs");

  void CloseMainDialog() {
    Close(dialog);
    EXPECT_EQ(WaitForExit(copy), 0);
    dialog = 0;
  }
  void ExpectNothingOfTheGameLeft() {
    EXPECT_FALSE(Exists(kFolder));
    EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");
  }
};

TEST_F(UninstallBoundsUnderWine, AStartMenuMovedSinceTheInstallation) {
  OpenMainDialog();
  Install(L"C:\\Games\\");
  ASSERT_TRUE(Exists(programs + kShortcut));
  ASSERT_TRUE(CreateDirectoryA("C:\\Moved", 0) && CreateDirectoryA("C:\\Moved\\Programs", 0));
  ASSERT_TRUE(SetProgramsFolder("C:\\Moved\\Programs"));
  UninstallDone();
  ExpectNothingOfTheGameLeft();
  EXPECT_FALSE(Exists(programs + kMaker));
  EXPECT_TRUE(Exists(programs));
}

TEST_F(UninstallBoundsUnderWine, ASecondUsersInstallationIntoTheSameFolder) {
  OpenMainDialog();
  Install(L"C:\\Games\\");
  ASSERT_TRUE(Exists(programs + kShortcut));
  CloseMainDialog();
  // Another user: a Start menu of their own and no record of the first installation.
  const std::string second = "C:\\users\\second\\Programs";
  ASSERT_TRUE(CreateDirectoryA("C:\\users\\second", 0) && CreateDirectoryA(second.c_str(), 0));
  ASSERT_TRUE(SetProgramsFolder(second));
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kRecordKey), ERROR_SUCCESS);
  OpenMainDialog();
  ASSERT_EQ(Buttons(), "100");
  Install(L"C:\\Games\\", true);
  ASSERT_TRUE(Exists(second + kShortcut));
  UninstallDone();
  ExpectNothingOfTheGameLeft();
  EXPECT_FALSE(Exists(programs + kMaker));
  EXPECT_FALSE(Exists(second + kMaker));
}

TEST_F(UninstallBoundsUnderWine, AStartMenuOnANetworkShare) {
  // \\server\profiles is a folder that Wine serves as that share.
  const std::string share = WindowsPath(PrefixFolder() + "/dosdevices/unc/server/profiles");
  ASSERT_TRUE(CreateDirectoryA(WindowsPath(PrefixFolder() + "/dosdevices/unc").c_str(), 0));
  ASSERT_TRUE(CreateDirectoryA(WindowsPath(PrefixFolder() + "/dosdevices/unc/server").c_str(), 0));
  ASSERT_TRUE(CreateDirectoryA(share.c_str(), 0));
  const std::string shared = "\\\\server\\profiles\\Programs";
  ASSERT_TRUE(CreateDirectoryA(shared.c_str(), 0));
  ASSERT_TRUE(WriteFileBytes(shared + "\\Other.lnk", "the user's"));
  ASSERT_TRUE(SetProgramsFolder(shared));
  OpenMainDialog();
  Install(L"C:\\Games\\");
  ASSERT_NE(ReadFileBytes(kLog).find(";" + shared + "|星詠みソフト|浅葱の記憶\r\n"), std::string::npos)
      << ReadFileBytes(kLog);
  UninstallDone();
  ExpectNothingOfTheGameLeft();
  EXPECT_FALSE(Exists(shared + kMaker));
  EXPECT_EQ(ReadFileBytes(shared + "\\Other.lnk"), "the user's");
}

TEST_F(UninstallBoundsUnderWine, NothingIsDeletedThroughALinkInTheGameFolder) {
  ASSERT_TRUE(CreateDirectoryA("C:\\Elsewhere", 0));
  ASSERT_TRUE(WriteFileBytes("C:\\Elsewhere\\victim.txt", "the user's"));
  OpenMainDialog();
  Install(L"C:\\Games\\");
  ASSERT_TRUE(MakeFolderLink(std::string(kFolder) + "link", "C:\\Elsewhere"));

  // No line names anything through the link: the sweep of empty folders does not enter it.
  UninstallDone();
  EXPECT_EQ(ReadFileBytes("C:\\Elsewhere\\victim.txt"), "the user's");
  EXPECT_TRUE(Exists(std::string(kFolder) + "link\\victim.txt"));

  // A line through the link: the file it names stands, so the record stays.
  Install(L"C:\\Games\\", true);
  ASSERT_TRUE(WriteFileBytes(kLog, ReadFileBytes(kLog) + kFolder + "link\\victim.txt\r\n"));
  ConfirmUninstall();
  UninstallFailed(std::string(kFolder) + "link\\victim.txt");
  EXPECT_EQ(ReadFileBytes("C:\\Elsewhere\\victim.txt"), "the user's");
  EXPECT_FALSE(Exists(std::string(kFolder) + "asagi.exe"));
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), kFolder);
}

// The installation folder itself a link the user made (the game on another
// drive, say): that is where the user put the game, so the uninstall works
// through it as through any folder, and stops at links below it.
TEST_F(UninstallBoundsUnderWine, AnInstallationFolderThatIsALinkIsUninstalledThroughIt) {
  ASSERT_TRUE(CreateDirectoryA("C:\\Games", 0) && CreateDirectoryA("C:\\Elsewhere", 0) &&
              CreateDirectoryA("C:\\Elsewhere\\Game", 0));
  ASSERT_TRUE(MakeFolderLink("C:\\Games\\AsagiNoKioku", "C:\\Elsewhere\\Game"));
  ASSERT_TRUE(WriteFileBytes("C:\\Elsewhere\\Game\\save.dat", "the user's"));
  OpenMainDialog();
  Install(L"C:\\Games\\", true);
  ASSERT_TRUE(Exists("C:\\Elsewhere\\Game\\asagi.exe"));
  UninstallDone();
  EXPECT_FALSE(Exists("C:\\Elsewhere\\Game\\asagi.exe"));
  EXPECT_FALSE(Exists("C:\\Elsewhere\\Game\\instlog.txt"));
  EXPECT_FALSE(Exists("C:\\Elsewhere\\Game\\uninst"));
  EXPECT_EQ(ReadFileBytes("C:\\Elsewhere\\Game\\save.dat"), "the user's");
  EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), "<no key>");
}

// Logs that the earlier installer wrote for captions it took as they were:
// each still uninstalls, whatever Windows made of the Start-menu folder's name.
TEST_F(UninstallBoundsUnderWine, LogsOfCaptionsTheEarlierInstallerTook) {
  const std::string installTxt = ReadFileBytes("D:\\install.txt");
  const std::string captionLine = "caption \"浅葱の記憶\"";
  ASSERT_NE(installTxt.find(captionLine), std::string::npos);
  for (const char* caption : {"A/B", "A:B", "Who?", "A\\B"}) {
    SCOPED_TRACE(caption);
    std::string txt = installTxt;
    txt.replace(txt.find(captionLine), captionLine.size(), std::string("caption \"") + caption + "\"");
    ASSERT_TRUE(WriteFileBytes("D:\\install.txt", txt));
    // What the earlier installer did: its lines, and the folders and the shortcut as far as Windows made them.
    const std::string maker = programs + kMaker;
    const std::string menu = maker + "\\" + caption;
    const std::string shortcut = menu + "\\AsagiNoKioku.lnk";
    CreateDirectoryA("C:\\Games", 0);
    ASSERT_TRUE(CreateDirectoryA(kFolder, 0));
    ASSERT_TRUE(WriteFileBytes(std::string(kFolder) + "asagi.exe", "MZ"));
    CreateDirectoryA(maker.c_str(), 0);
    for (size_t at = maker.size() + 1; (at = menu.find('\\', at)) != std::string::npos; ++at)
      CreateDirectoryA(menu.substr(0, at).c_str(), 0);
    CreateDirectoryA(menu.c_str(), 0);
    WriteFileBytes(shortcut, "lnk");
    ASSERT_TRUE(WriteFileBytes(kLog, std::string(kFolder) + "asagi.exe\r\n>" + caption + "\r\n?" + kRecordKey + "\r\n:" +
                                         menu + "\r\n:" + maker + "\r\n" + shortcut + "\r\n"));
    ASSERT_TRUE(WriteRecord(kRecordKey, kFolder, (std::string(kFolder) + "asagi.exe").c_str()));

    const std::wstring title = Wide(caption);
    Close(copy);
    dialog = driver::OpenMainDialog(title, &copy);
    ASSERT_NE(dialog, nullptr) << DescribeScreen();
    ASSERT_EQ(Buttons(), "011");
    Click(dialog, kUninstall);
    Answer(L"アンインストールの確認", title + L"をアンインストールします。よろしいですか？", IDYES);
    Answer(L"アンインストール完了確認", L"アンインストールしました。", IDOK);
    EXPECT_TRUE(WaitForButtons("100"));
    ExpectNothingOfTheGameLeft();
    EXPECT_FALSE(Exists(shortcut));
    EXPECT_FALSE(Exists(maker));
    EXPECT_TRUE(Exists(programs));
    CloseMainDialog();
  }
}

// An uninstall that met a file in use rewrote its log; what a kill in that
// rewrite leaves, on either Windows, then the file closed and a second
// uninstall: every file gone, or the record kept and the user told.
TEST_F(UninstallBoundsUnderWine, AnUninstallKilledWhileItRewroteItsLog) {
  const std::string held = std::string(kFolder) + "voice.dat";
  const std::string fresh = std::string(kFolder) + "instlog.new";
  const std::string old = std::string(kFolder) + "instlog.old";
  const struct {
    const char* name;
    bool finished;  // the second uninstall finishes the job
  } cases[] = {
      {"the log rewritten in place and cut in the middle of a line, as an earlier installer did", false},
      {"Windows NT: the new log half written beside the old one", true},
      {"Windows 98: the old log stepped aside, the new one half written", true},
  };
  OpenMainDialog();
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(cases[c].name);
    Install(L"C:\\Games\\", Exists(kFolder));
    Process holder = HoldFile(DEXO_HOLD_FILE_EXE, held);
    ASSERT_NE(holder.handle, nullptr);
    ConfirmUninstall();
    UninstallFailed(held);
    TerminateProcess(holder.handle, 0);
    WaitForExit(holder);
    Close(holder);
    EXPECT_FALSE(Exists(fresh));
    EXPECT_FALSE(Exists(old));
    const std::string log = ReadFileBytes(kLog);
    // The held file stays logged (after the folders Start made, the first time).
    ASSERT_NE(("\r\n" + log).find("\r\n" + held + "\r\n"), std::string::npos) << log;

    if (c == 0) {
      ASSERT_TRUE(WriteFileBytes(kLog, log.substr(0, 12)));
    } else {
      ASSERT_TRUE(WriteFileBytes(fresh, log.substr(0, 12)));
      if (c == 2) {
        ASSERT_TRUE(MoveFileA(kLog, old.c_str()));
      }
    }
    ConfirmUninstall();
    if (cases[c].finished) {
      Answer(L"アンインストール完了確認", L"アンインストールしました。", IDOK);
      EXPECT_TRUE(WaitForButtons("100"));
      ExpectNothingOfTheGameLeft();
    } else {
      Answer(L"アンインストール失敗",
             L"インストールログが途中で切れていました。ログにあるものは削除しましたが、ほかにも残っているものがあるかもしれません。",
             IDOK);
      UninstallFailed();
      EXPECT_TRUE(Exists(held));
      EXPECT_EQ(RegistryValue(kRecordKey, "gamedir"), kFolder);
      // The user lets the record go, as the question offers.
      ConfirmUninstall();
      Answer(L"アンインストール失敗",
             L"インストールログが途中で切れていました。ログにあるものは削除しましたが、ほかにも残っているものがあるかもしれません。",
             IDOK);
      Answer(L"アンインストール失敗", L"アンインストールに失敗しました。レジストリのインストール情報を削除しますか？",
             IDYES);
      EXPECT_TRUE(WaitForButtons("100"));
      ASSERT_TRUE(DeleteFileA(held.c_str()) && DeleteFileA(kLog));
    }
  }
}

}  // namespace
