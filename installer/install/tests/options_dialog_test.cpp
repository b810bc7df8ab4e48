/*
 * Exercises the options dialog of the installer against a fake file system, fake message boxes and
 * a fake view, so no window or disc is needed. The fixture writes the global settings, the path of
 * the disc's program and a tiny disc image. A test then opens the dialog, edits the view's fields
 * as a user would, runs Browse or Start, and reads the outcome from the view, the boxes shown, the
 * globals, the folders and the log. Opening reads those settings and files, so they have to be in
 * place before it. Table-driven tests that change the disc rebuild the fake file system and call
 * SetUp again for each case. The last test needs no dialog and checks the rule for registry key
 * names byte by byte.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <functional>

#include <string>
#include <vector>

#include "fake_options_dialog.h"
#include "file_list.h"
#include "install_fixture.h"
#include "install_settings.h"
#include "messages.h"
#include "options_dialog.h"
#include "record_key_names.h"
#include "resources.h"

namespace {

// Builds the text expected in a box. The format takes exactly one %s, which is filled with text,
// and a result of 2048 bytes or more would be cut.
std::string Fmt(const char* format, const std::string& text) {
  char out[2048];
  snprintf(out, sizeof out, format, text.c_str());
  return out;
}

// The first statement of a file list. The size goes in without quotes and as given, so a test can
// pass words that are no number: Header("opt0", "12") gives "opt0", 12, "asagi.exe" and a line
// end.
std::string Header(const std::string& name, const std::string& size) {
  return "\"" + name + "\", " + size + ", \"asagi.exe\"\r\n";
}

// Text goes on after the zero byte, so the length has to come from sizeof less the terminator. A
// std::string made from the pointer alone would end at the zero and the case would test nothing.
const char kWithZero[] = "前\0後";

// A box as "title|text".
Lines Boxes(const std::vector<ShownMessage>& shown) {
  // Keeps the boxes in the order shown, so one comparison covers their number, order and text.
  // Owner and type are dropped here; tests that care check them apart.
  Lines boxes;
  for (const auto& b : shown) boxes.push_back(b.title + "|" + b.text);
  return boxes;
}
std::string Box(const char* title, const std::string& text) { return std::string(title) + "|" + text; }

// The disc: D:\setup\installer.exe started from D:\setup, so the control
// files are there and in the current folder alike. The copy puts one file.
struct OptionsDialogTest : InstallFixture {
  // Also called by tests in the middle of their loops, right after they replace platform.files, so
  // everything a case relies on has to be set here and not once per test. The base part runs first
  // and the settings of this disc are written over it.
  void SetUp() override {
    InstallFixture::SetUp();
    snprintf(InstallSettings.caption, kSettingSize, "浅葱の記憶");
    snprintf(InstallSettings.maker, kSettingSize, "星詠みソフト");
    snprintf(InstallSettings.title, kSettingSize, "AsagiNoKioku");
    snprintf(InstallSettings.bland, kSettingSize, "Hoshiyomi");
    snprintf(SourcePath, sizeof SourcePath, "D:\\setup\\installer.exe");
    for (const char* f : {"D:\\setup", "D:\\setup\\game", "E:", "E:\\"}) platform.files.AddFolder(f);
    platform.files.AddFile("D:\\setup\\game\\scenario.txt", "scenario");
    AddList(0, Header("標準インストール", "1") + "\"game\" -> \"\"\r\n");
    // The notes exist only under the relative name, in the current folder and not in D:\setup.
    platform.files.AddFile("comment.txt", "notes");
    // Start fills these. Emptying them keeps a value left by an earlier case from satisfying a
    // later check.
    InstallFolder[0] = 0;
    ChosenOption[0] = 0;
    InstallLogPath[0] = 0;
  }
  // filelist<n>.txt in the current folder and in SourceFolder.
  void AddList(int n, const std::string& text) {
    // Both copies are needed: opening offers the options found in the current folder, while Start
    // reads the chosen list from SourceFolder. With only the first copy an option is offered and
    // then fails at Start.
    std::string name = "filelist" + std::to_string(n) + ".txt";
    platform.files.AddFile(name, text);
    platform.files.AddFile("D:\\setup\\" + name, text);
  }
  // The text of the fatal box that f ended with; questions may come first.
  std::string FatalAfterQuestions(const std::function<void()>& f) {
    // When f returns normally the result is empty, which equals none of the messages expected. A
    // fatal box is told from the dialog's own by having the fatal title and no owner; when the
    // last box is another kind, a marker text comes back so that the comparison fails with a
    // readable reason.
    if (!platform.Ends(f)) return "";
    const ShownMessage& last = platform.ui.shown.back();
    return last.title == kTitleError && last.owner == nullptr ? last.text : "<no fatal box>";
  }
  // The view comes back by value, and the caller goes on with it as the open dialog: it changes
  // fields and passes it to Browse or Start.
  FakeOptionsDialogView Open() {
    FakeOptionsDialogView view;
    OpenOptionsDialog(view);
    return view;
  }
};

TEST_F(OptionsDialogTest, OpeningRunsItsStepsInOrderAndCentresTheWindow) {
  FakeOptionsDialogView view = Open();
  EXPECT_EQ(OptionsDialogWindow, view.window);
  // The whole call list is compared, so an extra or swapped step fails too. The size has to be
  // read before the window can be moved to the centre, and the options are cleared before any is
  // added and the first selected.
  EXPECT_EQ(view.calls, (Lines{"Rect", "Move", "SetTitle", "SetItemText 1008", "SetItemText 1006", "ClearOptions",
                               "AddOption", "SelectOption 0", "Repaint"}));
  EXPECT_EQ(view.title, "浅葱の記憶のインストール");
  EXPECT_EQ(view.items[IDC_NOTES], "notes");
  EXPECT_EQ(view.options, (Lines{"標準インストール (1Mb必要)"}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_TRUE(platform.ui.shown.empty());

  // Each position is (screen - window) / 2. A window from 10 to 452 is 442 wide, so on 1024 it
  // goes to (1024 - 442) / 2 = 291; on 1023 the half of 581 is cut to 290. The last case gives
  // -199 / 2 = -99 and -101 / 2 = -50, where rounding down would give -100 and -51.
  const struct {
    int screenWidth, screenHeight;
    WindowRect rect;
    int x, y;
  } cases[] = {
      {1024, 768, {10, 20, 452, 462}, 291, 163},
      {1023, 767, {0, 0, 442, 442}, 290, 162},
      // Larger than the screen: halved toward zero, not down.
      {801, 600, {0, 0, 1000, 701}, -99, -50},
  };
  for (const auto& c : cases) {
    FakeOptionsDialogView v;
    v.screenWidth = c.screenWidth;
    v.screenHeight = c.screenHeight;
    v.rect = c.rect;
    OpenOptionsDialog(v);
    EXPECT_EQ(v.moved.left, c.x) << c.screenWidth;
    EXPECT_EQ(v.moved.top, c.y) << c.screenWidth;
    // The right and bottom of moved hold the width and height passed to the move, not coordinates.
    // They must equal the size of the window's rectangle, so centring does not resize it.
    EXPECT_EQ(v.moved.right, c.rect.right - c.rect.left);
    EXPECT_EQ(v.moved.bottom, c.rect.bottom - c.rect.top);
  }
}

TEST_F(OptionsDialogTest, DerivesTheSourceDriveAndFolderFromTheDiscProgramsPath) {
  const struct {
    const char* sourcePath;
    const char* drive;
    const char* folder;
  } cases[] = {
      {"D:\\setup\\installer.exe", "D:\\", "D:\\setup\\"},
      {"D:\\installer.exe", "D:\\", "D:\\"},
      {"\\\\server\\share\\installer.exe", "\\\\server\\", "\\\\server\\share\\"},
      {"installer.exe", "installer.exe\\", ""},
      // 表 ends in the byte 0x5C, which is no separator.
      {"D:\\セット\\表示.exe", "D:\\", "D:\\セット\\"},
      {"D:\\表\\a.exe", "D:\\", "D:\\表\\"},
  };
  for (const auto& c : cases) {
    snprintf(SourcePath, sizeof SourcePath, "%s", c.sourcePath);
    Open();
    EXPECT_STREQ(SourceDrive, c.drive) << c.sourcePath;
    EXPECT_STREQ(SourceFolder, c.folder) << c.sourcePath;
  }
  // A drive part that SourceDrive cannot hold is reported, not cut.
  std::string longName(120, 'a');
  // Without a backslash the whole name counts as the drive, so 121 bytes with the added backslash
  // have to go into SourceDrive. The message quotes the full text, which shows that nothing was
  // cut before the check.
  snprintf(SourcePath, sizeof SourcePath, "%s", longName.c_str());
  EXPECT_EQ(platform.FatalOf([&] { Open(); }), Fmt(kMsgPathTooLong, longName + "\\"));
}

// Only the drive is taken from the Windows folder, and the last part is the bland setting. The
// title is not in the field yet; Start appends it to whatever folder the field holds.
TEST_F(OptionsDialogTest, TheDefaultDestinationIsProgramFilesOnTheWindowsDrive) {
  const struct {
    const char* windowsFolder;
    const char* destination;
  } cases[] = {
      {"C:\\WINDOWS", "C:\\Program Files\\Hoshiyomi\\"},
      {"D:\\WINNT", "D:\\Program Files\\Hoshiyomi\\"},
  };
  for (const auto& c : cases) {
    platform.system.windowsFolder = c.windowsFolder;
    FakeOptionsDialogView view = Open();
    EXPECT_EQ(view.items[IDC_DESTINATION], c.destination);
    EXPECT_STREQ(InstallFolder, c.destination);
  }
}

// Where rights may refuse a folder (Windows 2000 and later), the default
// is Program Files only when this process can create a folder there.
TEST_F(OptionsDialogTest, TheDefaultDestinationIsTheUsersProgramsFolderWhereProgramFilesIsNotWritable) {
  const char* user = "C:\\Users\\u\\AppData\\Local\\Programs\\";
  // Two cases keep Program Files although it is marked unwritable: one has no user folder to fall
  // back on, the other is a system without rights, where writability does not count. When Program
  // Files is missing and can still be made on the drive, it stays the default.
  const struct {
    const char* what;
    bool rights;
    bool programFilesWritable;
    bool programFilesExists;
    const char* userFolder;
    const char* destination;
  } cases[] = {
      {"writable", true, true, true, user, "C:\\Program Files\\Hoshiyomi\\"},
      {"not writable", true, false, true, user, "C:\\Users\\u\\AppData\\Local\\Programs\\Hoshiyomi\\"},
      {"missing, the drive writable", true, true, false, user, "C:\\Program Files\\Hoshiyomi\\"},
      {"not writable, no user folder", true, false, true, "", "C:\\Program Files\\Hoshiyomi\\"},
      {"a system without rights", false, false, true, user, "C:\\Program Files\\Hoshiyomi\\"},
  };
  for (const auto& c : cases) {
    // A fresh file system per case drops the unwritable mark and the folders of the case before.
    platform.files = FakeFileSystem();
    SetUp();
    platform.files.AddFolder("C:\\WINDOWS");
    if (c.programFilesExists) platform.files.AddFolder("C:\\Program Files");
    if (!c.programFilesWritable) platform.files.unwritable.insert(FakeFileSystem::Key("C:\\Program Files"));
    platform.system.rightsMayRefuse = c.rights;
    platform.system.userProgramsFolder = c.userFolder;
    // Taken before opening, because finding out whether a folder can be created means creating
    // one. Equal sets afterwards show that no trial folder is left behind.
    auto folders = platform.files.folders;
    FakeOptionsDialogView view = Open();
    EXPECT_EQ(view.items[IDC_DESTINATION], c.destination) << c.what;
    EXPECT_EQ(platform.files.folders, folders) << c.what << ": the probe is removed";
  }
}

// A picked folder this process cannot write is refused before any
// question, with nothing made, and the dialog stays.
TEST_F(OptionsDialogTest, StartRefusesAFolderThisProcessCannotWrite) {
  const struct {
    const char* what;
    const char* destination;
    const char* named;  // the folder in the box; 0: no refusal
  } cases[] = {
      {"an existing unwritable folder", "C:\\Locked\\", "C:\\Locked\\"},
      {"a missing folder below it", "C:\\Locked\\Games\\", "C:\\Locked\\"},
      {"a writable folder", "C:\\Games\\", 0},
  };
  for (const auto& c : cases) {
    platform.files = FakeFileSystem();
    platform.ui.shown.clear();
    SetUp();
    platform.system.rightsMayRefuse = true;
    for (const char* f : {"C:\\Locked", "C:\\Games"}) platform.files.AddFolder(f);
    platform.files.unwritable.insert(FakeFileSystem::Key("C:\\Locked"));
    FakeOptionsDialogView view = Open();
    view.items[IDC_DESTINATION] = c.destination;
    // Answering No keeps the writable case from making anything, so all three cases can share the
    // checks for unchanged files and folders. In the refused cases the answer is not used, since
    // the one box shown is the error.
    platform.ui.answers = {kIdNo};
    auto files = platform.files.files;
    auto folders = platform.files.folders;
    StartInstallation(view);
    // One box in every case: either the refusal alone or the question alone. A refusal that came
    // after the question would make two.
    ASSERT_EQ(platform.ui.shown.size(), 1u) << c.what;
    if (c.named) {
      EXPECT_EQ(Boxes(platform.ui.shown), (Lines{Box(kTitleInstallError, Fmt(kMsgFolderNotWritable, c.named))}))
          << c.what;
    } else {
      // C:\Games exists but C:\Games\AsagiNoKioku does not, so passing the write check leads to
      // the question about creating a folder.
      EXPECT_EQ(platform.ui.shown[0].title, kTitleCreateFolderConfirm) << c.what;
    }
    EXPECT_EQ(platform.files.files, files) << c.what;
    EXPECT_EQ(platform.files.folders, folders) << c.what;
    // The view starts with ended at -1, and a finished installation sets it to 1, so -1 means that
    // the dialog is still open.
    EXPECT_EQ(view.ended, -1) << c.what;
  }
}

TEST_F(OptionsDialogTest, TheNotesShowTheCommentFileAsStored) {
  std::string big(50010, 'x');
  // Marks the last byte that may be shown, at index 49999. A limit one too small would lose the y,
  // and one too large would add an x after it.
  big[49999] = 'y';
  // The first case holds both line ends and the byte 0x1A, which reading in text mode on Windows
  // would alter or take as the end of the file. The bytes have to arrive unchanged except for the
  // limit and the stop at a zero byte.
  const struct {
    const char* what;
    bool present;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"line ends as stored", true, "一行目\r\n二行目\r\n\x1a末尾", "一行目\r\n二行目\r\n\x1a末尾"},
      {"the first 50,000 bytes", true, big, big.substr(0, 50000)},
      {"up to a zero byte", true, std::string(kWithZero, sizeof kWithZero - 1), "前"},
      {"an empty file", true, "", ""},
  };
  for (const auto& c : cases) {
    platform.files.AddFile("comment.txt", c.bytes);
    FakeOptionsDialogView view = Open();
    EXPECT_EQ(view.items[IDC_NOTES], c.shown) << c.what;
  }
  platform.files.Remove("comment.txt");
  FakeOptionsDialogView view = Open();
  // Uses count because operator[] would insert an empty entry and hide the difference between a
  // field set to nothing and a field not set at all.
  EXPECT_EQ(view.items.count(IDC_NOTES), 0u) << "no comment file: the field is left empty";
}

TEST_F(OptionsDialogTest, OneOptionPerFileListUpToTheFirstMissingNumber) {
  // Numbers are tried from 0 upwards, so with 0, 1 and 3 the gap at 2 ends the search and list 3
  // is not offered. At most ten are taken: with eleven lists, number 10 has no entry. A size is
  // read as far as its digits go: 640MB gives 640, 0x10 gives 0 because it stops at the x, abc
  // gives 0, and a number too large becomes 2147483647.
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> lists;  // number, size word
    Lines entries;
  } cases[] = {
      {"filelist0 only", {{0, "12"}}, {"opt0 (12Mb必要)"}},
      {"0, 1 and 3", {{0, "1"}, {1, "2"}, {3, "4"}}, {"opt0 (1Mb必要)", "opt1 (2Mb必要)"}},
      {"eleven lists",
       {{0, "0"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "6"}, {7, "7"}, {8, "8"}, {9, "9"}, {10, "10"}},
       {"opt0 (0Mb必要)", "opt1 (1Mb必要)", "opt2 (2Mb必要)", "opt3 (3Mb必要)", "opt4 (4Mb必要)", "opt5 (5Mb必要)",
        "opt6 (6Mb必要)", "opt7 (7Mb必要)", "opt8 (8Mb必要)", "opt9 (9Mb必要)"}},
      {"size words read as decimal numbers",
       {{0, "abc"}, {1, "+7"}, {2, "-3"}, {3, "640MB"}, {4, "0x10"}, {5, "99999999999"}},
       {"opt0 (0Mb必要)", "opt1 (7Mb必要)", "opt2 (-3Mb必要)", "opt3 (640Mb必要)", "opt4 (0Mb必要)",
        "opt5 (2147483647Mb必要)"}},
  };
  for (const auto& c : cases) {
    // Lists of the case before would otherwise fill a gap or lengthen the run. Removing the
    // current folder's copies is enough, because the options are offered from there.
    for (int n = 0; n <= 10; ++n) platform.files.Remove("filelist" + std::to_string(n) + ".txt");
    // A comment line stands before the header in every list, so the header must be found as the
    // first statement and not as the first line.
    for (const auto& l : c.lists)
      platform.files.AddFile("filelist" + std::to_string(l.first) + ".txt",
                             "; comment\r\n" + Header("opt" + std::to_string(l.first), l.second));
    FakeOptionsDialogView view = Open();
    EXPECT_EQ(view.options, c.entries) << c.what;
    EXPECT_EQ(view.selected, 0) << c.what;
  }
}

TEST_F(OptionsDialogTest, BadControlFilesEndTheProgramWhenTheDialogOpens) {
  const struct {
    const char* what;
    const char* filelist0;  // 0: none
    std::string message;
  } cases[] = {
      {"no filelist0.txt", 0, kMsgNoFileList0},
      {"a header without its comma", "\"opt\" 1, \"a.exe\"", kMsgCommaExpected},
      {"a header without its name", "opt, 1, \"a.exe\"", kMsgStringExpected},
  };
  for (const auto& c : cases) {
    // Only the copy in the current folder goes; the one in D:\setup stays and does not help, so
    // the first case still ends with the message for no filelist0.txt.
    platform.files.Remove("filelist0.txt");
    if (c.filelist0) platform.files.AddFile("filelist0.txt", c.filelist0);
    EXPECT_EQ(platform.FatalOf([&] { Open(); }), c.message) << c.what;
  }
}

// The field takes 259 bytes at most, backslash included: 258 letters plus one fit, 259 plus one do
// not. A path that is too long is reported in a box and the field keeps its old text, as it does
// after a cancel. The drive root already ends in a backslash and gets no second one, while 表 ends
// only in the same byte value and does need one.
TEST_F(OptionsDialogTest, BrowsePutsThePickedFolderInTheDestinationField) {
  std::string longest(258, 'a');  // with its backslash, 259 bytes
  std::string tooLong(259, 'a');
  const struct {
    const char* what;
    std::string pick;  // "": cancelled
    std::string shown;
    Lines boxes;
  } cases[] = {
      {"a drive root, unchanged", "E:\\", "E:\\", {}},
      {"a folder gets its backslash", "E:\\Games", "E:\\Games\\", {}},
      {"a last character ending in 0x5C gets one too", "C:\\表", "C:\\表\\", {}},
      {"cancelled", "", "C:\\Program Files\\Hoshiyomi\\", {}},
      {"the longest that fits", longest, longest + "\\", {}},
      {"too long with its backslash", tooLong, "C:\\Program Files\\Hoshiyomi\\",
       {Box(kTitleInstallError, Fmt(kMsgPathTooLong, tooLong + "\\"))}},
  };
  for (const auto& c : cases) {
    platform.ui.shown.clear();
    // Opening again puts the default destination back, so an unchanged field can be recognised by
    // that text.
    FakeOptionsDialogView view = Open();
    view.picks.push_back(c.pick);
    BrowseForInstallFolder(view);
    EXPECT_EQ(view.items[IDC_DESTINATION], c.shown) << c.what;
    EXPECT_EQ(Boxes(platform.ui.shown), c.boxes) << c.what;
    // These boxes belong to the dialog, unlike a fatal box, which has no owner and ends the
    // program.
    for (const auto& b : platform.ui.shown) EXPECT_EQ(b.owner, view.window);
  }
}

TEST_F(OptionsDialogTest, StartAsksOnceAndInstallsOrGoesBackToTheDialog) {
  std::string longFolder = "C:\\" + std::string(240, 'f') + "\\";
  const char* candidate = "C:\\Games\\AsagiNoKioku\\";
  const struct {
    const char* what;
    std::string destination;
    bool exists;
    bool failCreate;
    std::vector<int> answers;
    Lines boxes;
    bool installs;
  } cases[] = {
      {"an existing folder, confirmed", "C:\\Games\\", true, false, {kIdYes},
       {Box(kTitleFolderConfirm, Fmt(kMsgAskInstallHere, candidate))}, true},
      {"an existing folder, declined", "C:\\Games\\", true, false, {kIdNo},
       {Box(kTitleFolderConfirm, Fmt(kMsgAskInstallHere, candidate))}, false},
      {"a missing folder, created", "C:\\Games\\", false, false, {kIdYes},
       {Box(kTitleCreateFolderConfirm, Fmt(kMsgAskCreateFolder, candidate))}, true},
      {"a missing folder, declined", "C:\\Games\\", false, false, {kIdNo},
       {Box(kTitleCreateFolderConfirm, Fmt(kMsgAskCreateFolder, candidate))}, false},
      {"a missing folder that cannot be made", "C:\\Games\\", false, true, {kIdYes},
       {Box(kTitleCreateFolderConfirm, Fmt(kMsgAskCreateFolder, candidate)),
        Box(kTitleInstallError, Fmt(kMsgCreateFolderFailed, candidate))},
       false},
      {"a network folder", "\\\\server\\share\\", false, false, {},
       {Box(kTitleInstallError, kMsgNotAbsolute)}, false},
      {"an empty field", "", false, false, {}, {Box(kTitleInstallError, kMsgNotAbsolute)}, false},
      {"a folder relative to the drive's current one", "C:Games\\", false, false, {},
       {Box(kTitleInstallError, kMsgNotAbsolute)}, false},
      {"a folder through ..", "C:\\Games\\..\\x\\", false, false, {}, {Box(kTitleInstallError, kMsgNotAbsolute)}, false},
      {"a folder written with /", "C:/Games/", false, false, {}, {Box(kTitleInstallError, kMsgNotAbsolute)}, false},
      {"a folder whose log path would not fit", longFolder, false, false, {},
       {Box(kTitleInstallError, Fmt(kMsgPathTooLong, longFolder + "AsagiNoKioku\\instlog.txt"))}, false},
      {"a folder that would not fit with the title", longFolder + std::string(8, 'g') + "\\", false, false, {},
       {Box(kTitleInstallError, Fmt(kMsgPathTooLong, longFolder + std::string(8, 'g') + "\\AsagiNoKioku\\"))},
       false},
  };
  for (const auto& c : cases) {
    platform.files = FakeFileSystem();
    window.shown.clear();
    platform.ui.shown.clear();
    SetUp();
    platform.files.AddFolder("C:\\Games");
    // C:\Games is there in both variants; only the last level is present or not, and that decides
    // which of the two questions is asked.
    if (c.exists) platform.files.AddFolder(candidate);
    platform.files.failCreateFolder = c.failCreate;
    FakeOptionsDialogView view = Open();
    view.items[IDC_DESTINATION] = c.destination;
    platform.ui.answers.assign(c.answers.begin(), c.answers.end());
    auto filesBefore = platform.files.files;
    auto foldersBefore = platform.files.folders;
    std::vector<int> inputWhenShown;
    // Notes at the moment of each box whether the dialog accepts input, which could not be seen
    // afterwards. The function refers to locals of this loop pass, so it is taken off again after
    // Start, before they go out of scope.
    platform.ui.onShow = [&](const ShownMessage&) { inputWhenShown.push_back(view.inputEnabled); };

    // A refusal or a No has to return to the dialog and not end the program, so every case here
    // expects a normal return.
    EXPECT_FALSE(platform.Ends([&] { StartInstallation(view); })) << c.what << ": " << platform.LastMessage();
    platform.ui.onShow = nullptr;

    // Every box comes while the dialog takes no input; a refusal gives it back.
    EXPECT_EQ(inputWhenShown, std::vector<int>(c.boxes.size(), 0)) << c.what;
    EXPECT_EQ(view.inputEnabled, c.installs ? 0 : 1) << c.what;

    EXPECT_EQ(Boxes(platform.ui.shown), c.boxes) << c.what;
    for (const auto& b : platform.ui.shown) {
      EXPECT_EQ(b.owner, view.window) << c.what;
      // Questions offer Yes and No, while an error can only be acknowledged.
      EXPECT_EQ(b.type, (unsigned)(b.title == kTitleInstallError ? kMbOk : kMbYesNo)) << c.what;
    }
    if (c.installs) {
      EXPECT_EQ(view.ended, 1) << c.what;
      EXPECT_STREQ(InstallFolder, candidate) << c.what;
      // The chosen option is kept as the text of its list number, here filelist0.txt.
      EXPECT_STREQ(ChosenOption, "0") << c.what;
      EXPECT_STREQ(InstallLogPath, "C:\\Games\\AsagiNoKioku\\instlog.txt") << c.what;
      // The installation folder with the program named third in the list's header.
      EXPECT_STREQ(GameExePath, "C:\\Games\\AsagiNoKioku\\asagi.exe") << c.what;
      EXPECT_TRUE(platform.files.HasFolder(candidate)) << c.what;
      // The run's begin, then a folder Start made, for the uninstall to remove.
      Lines log = c.exists ? Lines{"{"} : Lines{"{", "^C:\\Games\\AsagiNoKioku\\"};
      log.push_back("C:\\Games\\AsagiNoKioku\\scenario.txt");
      EXPECT_EQ(LogLines(), log) << c.what;
    } else {
      EXPECT_EQ(view.ended, -1) << c.what << ": the dialog stays";
      EXPECT_EQ(platform.files.files, filesBefore) << c.what;
      EXPECT_EQ(platform.files.folders, foldersBefore) << c.what;
      // No progress window either: a refused or declined Start does not get as far as the copy.
      EXPECT_EQ(window.shown.size(), 0u) << c.what;
    }
  }
}

// Start and Browse that reach the dialog while a Start runs (posted, and
// handled by the message loop of a box or a progress window) do nothing.
TEST_F(OptionsDialogTest, CommandsThatArriveWhileStartRunsDoNothing) {
  platform.files.AddFolder("C:\\Games");
  FakeOptionsDialogView view = Open();
  view.items[IDC_DESTINATION] = "C:\\Games\\";
  view.picks.push_back("E:\\");
  std::vector<int> inputWhenAsked;
  // Only the first box sends a second Start. If that Start were let through, its own question
  // would send another and the test would not come to an end.
  int depth = 0;
  platform.ui.onShow = [&](const ShownMessage&) {
    inputWhenAsked.push_back(view.inputEnabled);
    if (depth++ == 0) OptionsDialogCommand(view, IDC_START);
  };
  // Begins at -1, which is neither on nor off, so the later check for 0 also fails when the copy
  // did not call the function.
  int inputDuringCopy = -1;
  window.duringCopy = [&] {
    inputDuringCopy = view.inputEnabled;
    OptionsDialogCommand(view, IDC_START);
    OptionsDialogCommand(view, IDC_BROWSE);
  };

  // Goes through OptionsDialogCommand, as the commands sent from inside do, and not straight to
  // StartInstallation, because it is the handling of commands that turns the repeated ones away.
  OptionsDialogCommand(view, IDC_START);

  EXPECT_EQ(view.ended, 1);
  EXPECT_EQ(inputWhenAsked, std::vector<int>{0});  // one question, asked without input
  EXPECT_EQ(inputDuringCopy, 0);
  EXPECT_EQ(window.shown.size(), 1u);  // the one file, copied once
  EXPECT_EQ(LogLines(), (Lines{"{", "^C:\\Games\\AsagiNoKioku\\", "C:\\Games\\AsagiNoKioku\\scenario.txt"}));
  EXPECT_STREQ(InstallFolder, "C:\\Games\\AsagiNoKioku\\");
  EXPECT_EQ(view.picks.size(), 1u) << "Browse never ran";
  // The busy state has to end with Start; if it stayed set, every later command would be ignored.
  EXPECT_EQ(OptionsDialogBusy(), 0);

  // With no Start running, Browse works again.
  OptionsDialogCommand(view, IDC_BROWSE);
  EXPECT_EQ(view.items[IDC_DESTINATION], "E:\\");
}

TEST_F(OptionsDialogTest, StartInstallsTheChosenOptionIntoThePickedFolder) {
  // Differs from list 0 in its target, so the data folder in the results shows that list 1 was the
  // one carried out.
  AddList(1, Header("フル", "2") + "\"game\" -> \"data\"\r\n");
  FakeOptionsDialogView view = Open();
  ASSERT_EQ(view.options.size(), 2u);
  view.picks.push_back("E:\\");
  BrowseForInstallFolder(view);
  view.selected = 1;
  platform.ui.answers = {kIdYes};
  StartInstallation(view);

  EXPECT_EQ(view.ended, 1);
  EXPECT_STREQ(InstallFolder, "E:\\AsagiNoKioku\\");
  EXPECT_STREQ(ChosenOption, "1");
  // A caret marks a folder made by Start, a colon one made while copying, and a line with neither
  // is a copied file. The order is that of the work: the installation folder, then data, then the
  // file in it.
  EXPECT_EQ(LogLines(),
            (Lines{"{", "^E:\\AsagiNoKioku\\", ":E:\\AsagiNoKioku\\data\\", "E:\\AsagiNoKioku\\data\\scenario.txt"}));
  EXPECT_EQ(platform.files.FileBytes("E:\\AsagiNoKioku\\data\\scenario.txt"), "scenario");
  EXPECT_EQ(platform.ui.shown.size(), 1u) << "one question only";
}

TEST_F(OptionsDialogTest, FailuresAfterTheConfirmationEndTheProgram) {
  const struct {
    const char* what;
    int option;
    bool inSourceFolder;
    bool windowClosed;
    std::string message;
  } cases[] = {
      {"an option missing from SourceFolder", 1, false, false, Fmt(kMsgCannotOpen, "D:\\setup\\filelist1.txt")},
      {"a copy broken off", 1, true, true, kMsgCopyFailed},
  };
  for (const auto& c : cases) {
    platform.files = FakeFileSystem();
    window.shown.clear();
    SetUp();
    // Put in the current folder only, so that the option is offered. The next line adds the copy
    // that Start reads, except in the case that needs it absent.
    platform.files.AddFile("filelist1.txt", Header("フル", "2") + "\"game\" -> \"\"\r\n");
    if (c.inSourceFolder) platform.files.AddFile("D:\\setup\\filelist1.txt", Header("フル", "2") + "\"game\" -> \"\"\r\n");
    // This setting outlives the reset of the file system, so each case clears it before choosing
    // its own.
    window.closedBeforeTimer.clear();
    if (c.windowClosed) window.closedBeforeTimer.insert(0);
    FakeOptionsDialogView view = Open();
    ASSERT_EQ(view.options.size(), 2u) << c.what << ": offered from the current folder";
    view.items[IDC_DESTINATION] = "C:\\";
    view.selected = c.option;
    platform.ui.answers = {kIdYes};
    // By now the user has said Yes and the folder has been made, so the program ends with a fatal
    // box and does not return to the dialog. That box comes after the question, which is why the
    // last box is the one compared.
    EXPECT_EQ(FatalAfterQuestions([&] { StartInstallation(view); }), c.message) << c.what;
    // Rolled back: the folder Start made goes with what was copied into it.
    EXPECT_FALSE(platform.files.HasFolder("C:\\AsagiNoKioku")) << c.what;
    EXPECT_FALSE(platform.files.HasFile("C:\\AsagiNoKioku\\scenario.txt")) << c.what;
  }
}

// The folders Start makes are logged right after the log is made, the
// installation folder first and each parent made above it after it.
TEST_F(OptionsDialogTest, TheFoldersStartMakesAreLoggedDeepestFirst) {
  FakeOptionsDialogView view = Open();
  view.items[IDC_DESTINATION] = "C:\\New\\表示\\";  // 表 ends in the byte 0x5C
  platform.ui.answers = {kIdYes};
  StartInstallation(view);
  EXPECT_EQ(view.ended, 1);
  // Three levels are new and each has its own line; the drive root gets none. Splitting by single
  // bytes would break 表 at its second byte and log a folder that does not exist.
  EXPECT_EQ(LogLines(), (Lines{"{", "^C:\\New\\表示\\AsagiNoKioku\\", "^C:\\New\\表示\\", "^C:\\New\\",
                               "C:\\New\\表示\\AsagiNoKioku\\scenario.txt"}));
}

// A caption or maker that cannot be one Start-menu folder is refused at
// Start, naming its statement, before any question and before anything is made.
TEST_F(OptionsDialogTest, ACaptionOrMakerThatIsNoFolderNameEndsTheProgramAtStart) {
  // Each refused case spoils one of the two values, so the statement named in the message shows
  // which check failed. Windows drops a blank or dot at the end of a name, and .. means the parent
  // folder, so such values would not give the folder they spell. A device name stays one with an
  // extension, even with a blank before the dot, as in nul .txt. COM0, LPT10 and the full-width
  // ＣＯＮ are ordinary names.
  const struct {
    const char* caption;
    const char* maker;
    const char* refused;  // the statement named, or nullptr
  } cases[] = {
      {"Who?", "星詠みソフト", "caption"},
      {"A:B", "星詠みソフト", "caption"},
      {"A/B", "星詠みソフト", "caption"},
      {"A\\B", "星詠みソフト", "caption"},
      {"..", "星詠みソフト", "caption"},
      {"", "星詠みソフト", "caption"},
      {"浅葱の記憶", "", "maker"},
      {"浅葱の記憶", "Soft.", "maker"},
      {"浅葱の記憶 ", "星詠みソフト", "caption"},
      {"A*B", "星詠みソフト", "caption"},
      {"A\"B", "星詠みソフト", "caption"},
      {"A<B>", "星詠みソフト", "caption"},
      {"A|B", "星詠みソフト", "caption"},
      {"A\tB", "星詠みソフト", "caption"},
      // Device names, in any case and with an extension.
      {"CON", "星詠みソフト", "caption"},
      {"浅葱の記憶", "aux.soft", "maker"},
      {"nul .txt", "星詠みソフト", "caption"},
      {"浅葱の記憶", "Lpt1", "maker"},
      {"COM9", "星詠みソフト", "caption"},
      // Trail bytes 0x5C and 0x7C, a dot inside: folder names all.
      {"表示", "ポソフト", nullptr},  // ポ ends in 0x7C
      {"Ver.1 表", "ソ", nullptr},
      // Names that only begin like a device's.
      {"CONSOLE", "COM0", nullptr},
      {"AUX2", "LPT10", nullptr},
      {"ポCON", "ＣＯＮ", nullptr},
  };
  for (const auto& c : cases) {
    // The checks in this loop carry no text of their own, so the trace tells which pair of values
    // failed.
    SCOPED_TRACE(std::string(c.caption) + " / " + c.maker);
    platform.files = FakeFileSystem();
    platform.ui.shown.clear();
    window.shown.clear();
    SetUp();
    snprintf(InstallSettings.caption, kSettingSize, "%s", c.caption);
    snprintf(InstallSettings.maker, kSettingSize, "%s", c.maker);
    FakeOptionsDialogView view = Open();
    view.items[IDC_DESTINATION] = "C:\\";
    platform.ui.answers = {kIdYes};
    auto files = platform.files.files;
    auto folders = platform.files.folders;
    // Accepted names go through a complete installation, which shows that no later step turns them
    // down.
    if (!c.refused) {
      EXPECT_FALSE(platform.Ends([&] { StartInstallation(view); })) << platform.LastMessage();
      EXPECT_EQ(view.ended, 1);
      continue;
    }
    EXPECT_EQ(FatalAfterQuestions([&] { StartInstallation(view); }),
              Fmt("install.txtの%sの値は、スタートメニューのフォルダ名に使えません（空、\\ / : * ? \" < > | "
                  "や制御文字を含む、\"..\"、CONなどの装置名、末尾が.か空白）。",
                  c.refused));
    // A Yes is queued, so a question asked too early would be answered and would appear as a
    // second box.
    EXPECT_EQ(platform.ui.shown.size(), 1u) << "no question before";
    EXPECT_EQ(platform.files.files, files);
    EXPECT_EQ(platform.files.folders, folders);
  }
}


// The bland and the title name the record's keys: one that the registry
// cannot take as such is refused at Start, naming its statement, before any
// question and before anything is made.
TEST_F(OptionsDialogTest, ABlandOrTitleThatNamesNoKeyEndsTheProgramAtStart) {
  // A single backslash inside a value is allowed, because it names a key below a key; at either
  // end or doubled it would leave a part without a name. A lead byte has to be followed by a trail
  // byte that completes a character, so it is refused at the end and before a blank.
  const struct {
    const char* bland;
    const char* title;
    const char* refused;  // the statement named, or nullptr
  } cases[] = {
      {"Hoshiyomi\x82", "AsagiNoKioku", "bland"},  // a lone lead byte at the end
      {"", "AsagiNoKioku", "bland"},
      {"Hoshiyomi", "", "title"},
      {"Hoshiyomi", "\\AsagiNoKioku", "title"},
      {"Hoshiyomi", "AsagiNoKioku\\", "title"},
      {"Hoshi\\\\yomi", "AsagiNoKioku", "bland"},
      {"Hoshiyomi", "Asagi\tNoKioku", "title"},
      {"Hoshiyomi", "Asagi\x7F", "title"},
      {"Hoshi\x82 yomi", "AsagiNoKioku", "bland"},  // a lead byte before a blank
      // A key below a key, trail bytes 0x5C and 0x7C, a dot and a blank: key names all.
      {"Hoshiyomi", "Asagi\\Kioku", nullptr},
      {"ポソフト", "表示", nullptr},
      {"Hoshiyomi", "Ver.1 表", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bland) + " / " + c.title);
    platform.files = FakeFileSystem();
    platform.ui.shown.clear();
    window.shown.clear();
    SetUp();
    // Caption and maker keep the valid values from SetUp, so only the rule for key names can
    // refuse these cases.
    snprintf(InstallSettings.bland, kSettingSize, "%s", c.bland);
    snprintf(InstallSettings.title, kSettingSize, "%s", c.title);
    FakeOptionsDialogView view = Open();
    view.items[IDC_DESTINATION] = "C:\\";
    platform.ui.answers = {kIdYes};
    auto files = platform.files.files;
    auto folders = platform.files.folders;
    if (!c.refused) {
      EXPECT_FALSE(platform.Ends([&] { StartInstallation(view); })) << platform.LastMessage();
      EXPECT_EQ(view.ended, 1);
      continue;
    }
    EXPECT_EQ(FatalAfterQuestions([&] { StartInstallation(view); }),
              Fmt("install.txtの%sの値は、レジストリのキー名に使えません（空、先頭か末尾が\\、\\が二つ続く、"
                  "制御文字を含む、２バイト文字の１バイト目だけの文字がある）。",
                  c.refused));
    EXPECT_EQ(platform.ui.shown.size(), 1u) << "no question before";
    EXPECT_EQ(platform.files.files, files);
    EXPECT_EQ(platform.files.folders, folders);
  }
}

// Every byte the rule refuses, alone and inside a name, and the pairs of a
// lead byte that make no character.
TEST(RecordKeyName, RefusesEveryControlByteAndEveryLeadByteWithoutItsCharacter) {
  // Starts at 1, since a zero byte would just make the text empty.
  for (int c = 1; c < 0x100; ++c) {
    char alone[2] = {(char)c, 0};
    // Ends in 0x95, a lead byte with nothing after it, so the name has to be refused whatever
    // ordinary byte comes before.
    char endingInALeadByte[4] = {'A', (char)c, '\x95', 0};
    bool control = c < 0x20 || c == 0x7F;
    // The lead byte ranges of code page 932. The bytes from 0xA0 to 0xDF between them, and 0x80
    // and 0xFD to 0xFF outside, stand alone and are accepted.
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    // The comparison is with 0 or 1, so IsRecordKeyName has to return exactly 1 for a good name
    // and not just some other nonzero value. A backslash alone is refused because it stands at the
    // start and the end.
    EXPECT_EQ(IsRecordKeyName(alone), !(control || lead || c == '\\')) << c;
    // When c is itself a lead byte, 0x95 becomes its trail byte and the two can form a character:
    // 0x82 0x95 is a full-width letter. Such a name no longer ends in half a character, so the
    // check does not apply.
    if (!lead) {
      EXPECT_EQ(IsRecordKeyName(endingInALeadByte), 0) << c;
    }
    char before[3] = {'A', (char)c, 0};
    EXPECT_EQ(IsRecordKeyName(before), !(control || lead || c == '\\')) << c;
  }
  // Knowing the ranges of lead and trail bytes is not enough: 0x4F and 0x40 are both possible
  // trail bytes, yet after 0x82 only the first makes a character. The rule has to ask whether the
  // pair is really assigned.
  const struct {
    const char* text;
    int accepted;
  } pairs[] = {
      {"\x95\x5C", 1},      // 表, whose trail byte is a backslash's
      {"\x83\x7C", 1},      // ポ
      {"\x82\x4F", 1},      // ０
      {"\x82\x40", 0},      // a lead byte and a trail byte that make no character
      {"\x82\x20x", 0},     // a lead byte before a blank
      {"\xEF\x40", 0},      // a lead byte of no character at all
      {"\xA0\xFD\x80", 1},  // single bytes Windows maps all the same
  };
  for (const auto& p : pairs) EXPECT_EQ(IsRecordKeyName(p.text), p.accepted) << p.text;
}

}  // namespace
