/*
 * Feeds the text of a file list to RunFileList on a fake platform and checks what comes of it: the
 * copies shown in progress windows, the lines of the install log, the shortcut table, the program
 * path, the boxes and the return value. Input and results pass through the installer's global
 * buffers, so SetUp fills them and loops that run several texts in one test put back whatever the
 * text before could have changed. A text can finish with 1, break off with 0, or end the program
 * with a fatal box, which FatalOf reads. The disc-change tests swap in message boxes that are
 * answered from a script.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "file_list.h"
#include "install_fixture.h"
#include "messages.h"

namespace {

// A valid header of option name, size and program path. Most texts put it first, so that whatever
// they test is met at the statements behind it.
const char kHeader[] = "\"フルインストール\", 120, \"bin\\game.exe\"\n";
// Never used as a real window. It needs to differ from null, because FatalOf knows a fatal box by
// its null owner while the disc prompts carry this handle.
WindowHandle const kOwner = (WindowHandle)0x4711;

struct FileListTest : InstallFixture {
  // Also called in the middle of tests that replace the file system, so it has to restore the
  // whole starting state and not rely on a fresh fixture.
  void SetUp() override {
    InstallFixture::SetUp();
    snprintf(SourceFolder, sizeof SourceFolder, "D:\\setup\\");
    snprintf(InstallFolder, sizeof InstallFolder, "C:\\game\\");
    GameExePath[0] = 0;
    // The table is global and outlives a test; shortcuts left by an earlier one would otherwise
    // show up as filled entries here.
    memset(ShortcutTable, 0, sizeof ShortcutTable);
    // Each disc folder holds one file, f.
    for (const char* folder : {"D:\\setup", "D:\\setup\\a", "D:\\setup\\b", "D:\\a", "D:\\b"}) {
      // The folders below D:\setup serve copies from the first source folder. D:\a and D:\b serve
      // copies after a disc change, when the source is the root of the drive.
      platform.files.AddFolder(folder);
      platform.files.AddFile(std::string(folder) + "\\f", folder);
    }
  }
  int Run(const std::string& text) {
    // snprintf cuts a text that does not fit without reporting it, and the case would then test
    // other statements than it spells out.
    EXPECT_LE(text.size(), (size_t)kFileListSize);
    snprintf(FileListBuffer, sizeof FileListBuffer, "%s", text.c_str());
    return RunFileList(kOwner);
  }
  // The text of the fatal box the list ended with; other boxes may come first.
  std::string FatalOf(const std::string& text) {
    // An empty result means the list ran through and the program did not end.
    if (!platform.Ends([&] { Run(text); })) return "";
    const ShownMessage& last = platform.ui.shown.back();
    // Title and owner are both checked, so a disc prompt or another box standing last yields the
    // marker text, which matches no expected message.
    return last.title == kTitleError && last.owner == nullptr ? last.text : "<no fatal box>";
  }
};

// Numbers start at 1 while table entries start at 0: Shortcuts(5) leaves "n1" in entry 0 and "t5"
// in entry 4.
std::string Shortcuts(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "shortcut \"n" + std::to_string(i) + "\", \"t" + std::to_string(i) + "\"\n";
  return s;
}

TEST_F(FileListTest, CarriesOutTheStatementsUpToTheFirstThatIsNone) {
  const struct {
    const char* what;
    std::string text;
    // One entry for each progress window, as "source -> destination"; log below holds the lines
    // that the same copies add to the install log.
    Lines copies;
    Lines log;
    int shortcuts;
    const char* sourceFolder;
  } cases[] = {
      {"header only", kHeader, {}, {}, 0, nullptr},
      {"header with comments between its tokens",
       "; option 1\n\"フルインストール\" ; name\n, ;\n120;size\n,\n; program\n\"bin\\game.exe\" ; end", {}, {}, 0, nullptr},
      {"two empty subfolders", std::string(kHeader) + "\"\" -> \"\"",
       {"D:\\setup\\a\\f -> C:\\game\\f"}, {"C:\\game\\f"}, 0, "D:\\setup\\a\\"},
      {"a destination with inner backslashes", std::string(kHeader) + "\"a\" -> \"a\\b\"",
       {"D:\\setup\\a\\f -> C:\\game\\a\\b\\f"}, {":C:\\game\\a\\b\\", "C:\\game\\a\\b\\f"}, 0, nullptr},
      {"a capitalised keyword ends the list",
       std::string(kHeader) + "\"a\" -> \"\"\nShortcut \"n\", \"t\"\n\"b\" -> \"\"",
       {"D:\\setup\\a\\f -> C:\\game\\f"}, {"C:\\game\\f"}, 0, nullptr},
      {"Change ends the list", std::string(kHeader) + "Change \"disc 2\", \"p\" \"a\" -> \"\"", {}, {}, 0, nullptr},
      {"any other character ends the list", std::string(kHeader) + "- \"a\" -> \"\"", {}, {}, 0, nullptr},
      {"a word ends it, whatever follows", std::string(kHeader) + "install \"a\" -> \"\" ,,,\"", {}, {}, 0, nullptr},
      {"comments between every token, statements over lines and on one line",
       std::string(kHeader) +
           "\"a\" ; from\n -> ; to\n\n \"x\" ; done\n"
           "shortcut ; keyword\n \"name\" ; then\n , ; comma\n \"bin\\game.exe\" ; target\n"
           "\"b\"->\"y\" \"a\"->\"\"; three on a line\n",
       {"D:\\setup\\a\\f -> C:\\game\\x\\f", "D:\\setup\\b\\f -> C:\\game\\y\\f", "D:\\setup\\a\\f -> C:\\game\\f"},
       {":C:\\game\\x\\", "C:\\game\\x\\f", ":C:\\game\\y\\", "C:\\game\\y\\f", "C:\\game\\f"}, 1, nullptr},
      {"five shortcuts", std::string(kHeader) + Shortcuts(5), {}, {}, 5, nullptr},
  };
  for (const auto& c : cases) {
    // Each case gets an empty disk, so that files and log lines of the case before cannot satisfy
    // or spoil its expectations.
    platform.files = FakeFileSystem();
    window.shown.clear();
    FreeFolderNameTable();
    FileListTest::SetUp();
    if (c.sourceFolder) snprintf(SourceFolder, sizeof SourceFolder, "%s", c.sourceFolder);
    // A value RunFileList is not expected to return: if the program ends inside the list, the
    // check for 1 fails as well.
    int result = -1;
    EXPECT_FALSE(platform.Ends([&] { result = Run(c.text); })) << c.what << ": " << platform.LastMessage();
    EXPECT_EQ(result, 1) << c.what;
    EXPECT_STREQ(GameExePath, "C:\\game\\bin\\game.exe") << c.what;
    EXPECT_EQ(WindowPaths(), c.copies) << c.what;
    EXPECT_EQ(LogLines(), c.log) << c.what;
    // Checks the unused entries too: shortcuts fill the table from entry 0 without gaps, and the
    // rest stays empty.
    for (int i = 0; i < kShortcutCount; ++i) {
      bool filled = i < c.shortcuts;
      EXPECT_EQ(ShortcutTable[i].name[0] != 0, filled) << c.what << " " << i;
      EXPECT_EQ(ShortcutTable[i].target[0] != 0, filled) << c.what << " " << i;
    }
  }
  // These two read what the last case left in the table, so the case with five shortcuts has to
  // stay last.
  EXPECT_STREQ(ShortcutTable[0].name, "n1");
  EXPECT_STREQ(ShortcutTable[4].target, "t5");
}

TEST_F(FileListTest, ErrorsInTheTextEndTheProgram) {
  std::string h = kHeader;
  // One byte over the longest string the list accepts, which is 259 bytes.
  std::string longText(260, 'x');
  // In the path cases each string is short enough by itself and only the joined path is too long.
  // "C:\game\" has 8 bytes, so a program name of 252 gives 260. "D:\setup\" has 9, so a folder of
  // 251 gives 260, and 261 with its closing backslash.
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"no header", "", kMsgStringExpected},
      {"header without its comma", "\"n\" 120, \"g.exe\"", kMsgCommaExpected},
      {"header without its program", "\"n\", 120,", kMsgStringExpected},
      {"a copy without its arrow", h + "\"a\" \"x\"", kMsgArrowExpected},
      {"a copy without its destination", h + "\"a\" -> ", kMsgStringExpected},
      {"a quoted string over two lines", h + "\"a\" -> \"x\n\"", kMsgStringUnclosed},
      {"a misspelt shortcut", h + "shortcuts \"n\", \"t\"", kMsgFileListError},
      {"a shortcut keyword against its quote", h + "shortcut\"n\", \"t\"", kMsgFileListError},
      {"a shortcut without its comma", h + "shortcut \"n\" \"t\"", kMsgCommaExpected},
      {"a sixth shortcut", h + Shortcuts(6), kMsgTooManyShortcuts},
      {"a sixth s-statement, misspelt", h + Shortcuts(5) + "sx \"n\", \"t\"", kMsgTooManyShortcuts},
      {"a misspelt change", h + "chang \"disc 2\", \"p\" \"a\" -> \"\"", kMsgFileListError},
      {"a change at the end of the text", h + "change \"disc 2\", \"p\"", kMsgStringExpected},
      {"a change followed by a shortcut", h + "change \"disc 2\", \"p\"\nshortcut \"n\", \"t\"",
       kMsgStringExpected},
      {"a quoted string of 260 bytes", h + "\"" + longText + "\" -> \"\"", kMsgFileListStringTooLong},
      {"a word of 260 bytes", "\"n\", " + longText + ", \"g.exe\"", kMsgFileListStringTooLong},
      {"a keyword of 260 bytes", h + "s" + longText, kMsgFileListStringTooLong},
      {"a source folder over 259 bytes", h + "\"" + std::string(251, 'a') + "\" -> \"\"",
       "パス\"D:\\setup\\" + std::string(251, 'a') + "\\\"が長すぎます。"},
      {"a destination folder over 259 bytes", h + "\"\" -> \"" + std::string(252, 'a') + "\"",
       "パス\"C:\\game\\" + std::string(252, 'a') + "\\\"が長すぎます。"},
      {"a program path over 259 bytes", "\"n\", 1, \"" + std::string(252, 'g') + "\"",
       "パス\"C:\\game\\" + std::string(252, 'g') + "\"が長すぎます。"},
  };
  // The probe file that the change statements below name. With it in the root of D: the disc
  // counts as found, and the list gets as far as the error behind the statement.
  platform.files.AddFile("D:\\p", "probe");
  for (const auto& c : cases) {
    memset(ShortcutTable, 0, sizeof ShortcutTable);
    snprintf(SourceFolder, sizeof SourceFolder, "D:\\setup\\");
    EXPECT_EQ(FatalOf(c.text), c.message) << c.what;
    FreeFolderNameTable();
  }
}

TEST_F(FileListTest, ADestinationOutsideTheInstallationEndsTheProgramAtItsStatement) {
  const char* destinations[] = {"..",        ".",        "..\\x", "a\\..\\..\\x", "C:\\Windows", "C:x",
                                "\\Windows", "\\\\srv\\x", "a\\\\b",  "*",          "x/../..",
                                "/Windows", "\\",         "a//",  "a\\\\"};
  for (const char* destination : destinations) {
    SCOPED_TRACE(destination);
    // The first statement of each text creates x and its file again. Taking them away, file before
    // folder, and emptying the log gives every destination the same start and the same expected
    // log.
    platform.files.Remove("C:\\game\\x\\f");
    platform.files.Remove("C:\\game\\x");
    platform.files.AddFile(InstallLogPath, "");
    window.shown.clear();
    // The bad destination stands between two good statements: x has to be there afterwards and y
    // must not be.
    std::string text = std::string(kHeader) + "\"a\" -> \"x\"\n\"b\" -> \"" + destination + "\"\n\"a\" -> \"y\"";
    EXPECT_EQ(FatalOf(text), "コピー先フォルダ\"" + std::string(destination) + "\"はインストール先の外を指しています。");
    // The statements before it ran as usual; nothing of it or after it.
    EXPECT_EQ(LogLines(), (Lines{":C:\\game\\x\\", "C:\\game\\x\\f"}));
    EXPECT_EQ(WindowPaths(), (Lines{"D:\\setup\\a\\f -> C:\\game\\x\\f"}));
    EXPECT_FALSE(platform.files.HasFolder("C:\\game\\y"));
    FreeFolderNameTable();
  }
  // A shortcut named so would lie outside the game's Start-menu folder.
  for (const char* name : {"..\\..\\x", "a\\", "C:\\x", "*"})
    EXPECT_EQ(FatalOf(std::string(kHeader) + "shortcut \"" + name + "\", \"t\""), kMsgFileListError) << name;
  // The counterpart to the refused names: a backslash inside a name is allowed, and so is 表, whose
  // second byte has the same value as a backslash.
  EXPECT_EQ(Run(std::string(kHeader) + "shortcut \"手引き\\表示\", \"t\""), 1);
}

// The format writes a destination with a trailing backslash or with "/" as
// well; each installs where its plain form does, and is logged so.
TEST_F(FileListTest, DestinationsWithATrailingBackslashOrSlashesInstallBelowTheFolder) {
  const struct {
    const char* destination;
    const char* folder;
  } cases[] = {
      {"data\\", "C:\\game\\data\\"},
      {"data/", "C:\\game\\data\\"},
      {"data/bgm", "C:\\game\\data\\bgm\\"},
      {"data/bgm\\", "C:\\game\\data\\bgm\\"},
      {"表示/声", "C:\\game\\表示\\声\\"},  // 表 ends in the byte 0x5C
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    // Replaces the log with an empty one, so that LogLines returns the lines of this case alone.
    platform.files.AddFile(InstallLogPath, "");
    window.shown.clear();
    EXPECT_EQ(Run(std::string(kHeader) + "\"a\" -> \"" + c.destination + "\""), 1);
    std::string file = std::string(c.folder) + "f";
    EXPECT_EQ(LogLines(), (Lines{std::string(":") + c.folder, file}));
    EXPECT_EQ(WindowPaths(), (Lines{"D:\\setup\\a\\f -> " + file}));
    EXPECT_TRUE(platform.files.HasFile(file));
    // Goes from the inside out: the file, its folder, then the parent that a two-level destination
    // leaves behind. Some of these are already gone, depending on the case, and the results are
    // not looked at.
    platform.files.Remove(file);
    platform.files.Remove(c.folder);
    platform.files.Remove("C:\\game\\data");
    platform.files.Remove("C:\\game\\表示");
  }
}

// A disc file that would land on the install log ends the program at its
// statement: nothing of that folder is copied, the log keeps its lines.
TEST_F(FileListTest, ACopyOntoTheInstallLogEndsTheProgramBeforeAnyFileOfIt) {
  const struct {
    const char* name;
    const char* destination;
    bool refused;
  } cases[] = {
      {"instlog.txt", "", true},
      {"INSTLOG.TXT", "", true},
      {"instlog.txt.", "", true},  // Windows drops the dot: the same file
      {"instlog.txt", "sub", false},
      {"instlog.txt", "sub/..", true},  // refused already as leaving its folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " -> " + c.destination);
    FreeFolderNameTable();  // the names of the folder the last case ended in
    platform.files = FakeFileSystem();
    window.shown.clear();
    SetUp();
    // Takes the place of the empty log from SetUp, so that a log that was overwritten or added to
    // can be told from one left alone.
    platform.files.AddFile(InstallLogPath, "C:\\game\\old\r\n");
    platform.files.AddFolder("D:\\setup\\c");
    // A harmless neighbour of the refused file. If files were checked one at a time while copying,
    // this one could reach C:\game before the program ends.
    platform.files.AddFile("D:\\setup\\c\\a.txt", "a");
    platform.files.AddFile(std::string("D:\\setup\\c\\") + c.name, "planted");
    std::string text = std::string(kHeader) + "\"c\" -> \"" + c.destination + "\"";
    // In a subfolder the name is no clash, since the log lies in C:\game itself; the file has to
    // arrive there with its own bytes.
    if (!c.refused) {
      EXPECT_EQ(Run(text), 1);
      EXPECT_EQ(platform.files.FileBytes("C:\\game\\sub\\instlog.txt"), "planted");
      continue;
    }
    std::string fatal = FatalOf(text);
    // Only an empty destination reaches the check against the log's name. "sub/.." is refused
    // earlier with another message, so for it the test asks just that the program ended with a
    // fatal box.
    if (std::string(c.destination).empty())
      EXPECT_EQ(fatal, "ファイル\"D:\\setup\\c\\" + std::string(c.name) + "\"はインストールログと同じ名前のため、インストール先にコピーできません。");
    else
      EXPECT_NE(fatal, "");
    EXPECT_EQ(window.shown.size(), 0u);
    EXPECT_EQ(LogLines(), (Lines{"C:\\game\\old"}));
    EXPECT_FALSE(platform.files.HasFile("C:\\game\\a.txt"));
  }
}

TEST_F(FileListTest, TheLongestStringsFit) {
  // The accepted side of the limit: 259 bytes fit, while the 260 of the error cases do not.
  std::string name(259, 'n');
  EXPECT_EQ(Run(std::string(kHeader) + "shortcut \"" + name + "\", \"" + std::string(259, 't') + "\""), 1);
  EXPECT_EQ(ShortcutTable[0].name, name);
  EXPECT_EQ(strlen(ShortcutTable[0].target), 259u);
}

TEST_F(FileListTest, ABrokenOffCopyEndsTheListWithZero) {
  // The user closes the first window, number 0. That window is still recorded as shown, but the
  // second copy and the shortcut must not be carried out.
  window.closedBeforeTimer.insert(0);
  EXPECT_EQ(Run(std::string(kHeader) + "\"a\" -> \"x\" \"b\" -> \"y\" shortcut \"n\", \"t\""), 0);
  EXPECT_EQ(WindowPaths(), (Lines{"D:\\setup\\a\\f -> C:\\game\\x\\f"}));
  EXPECT_FALSE(platform.files.HasFolder("C:\\game\\y"));
  EXPECT_EQ(ShortcutTable[0].name[0], 0);
}

// Message boxes answered in turn, with a hook after each, as a user who
// changes the disc between two answers.
struct ScriptedUi : FakeUserInterface {
  // Receives the number of boxes shown so far, counting the one just answered.
  std::function<void(int shown)> after;
  int MessageBox(WindowHandle owner, const char* text, const char* title, unsigned type) override {
    // The base call records the box and picks the answer first. The hook then runs before the
    // caller gets that answer, so a file it adds is already there when the installer looks for the
    // disc.
    int answer = FakeUserInterface::MessageBox(owner, text, title, type);
    if (after) after((int)shown.size());
    return answer;
  }
};

struct DiscChangeTest : FileListTest {
  ScriptedUi ui;
  void SetUp() override {
    FileListTest::SetUp();
    // From here on the boxes land in ui.shown and not in platform.ui.shown, which is where FatalOf
    // looks.
    UseUi(&ui);
  }
};

// The drive letter comes from SourceFolder and the disc name from the first string of the change
// statement.
const char kPrompt[] = "ドライブDに「ディスク２」を入れてＯＫを押してください。";

TEST_F(DiscChangeTest, PromptsUntilTheProbeFileIsThereThenCopiesFromTheDriveRoot) {
  SourceFolder[0] = 'd';  // the prompt names the drive in upper case
  // The first OK finds no probe file and brings the same prompt again; the hook adds the file at
  // the second, which then lets the list go on.
  ui.answers = {kIdOk, kIdOk};
  ui.after = [&](int shown) {
    if (shown == 2) platform.files.AddFile("D:\\disc2\\id.txt", "2");
  };
  // The folder alone is there from the start, so finding it must not be taken for finding the
  // probe file in it.
  platform.files.AddFolder("D:\\disc2");
  // Left open on purpose: a stream still open on the old disc has to be closed by the change,
  // which the count at the end confirms.
  FileStream* open = platform.files.Open("D:\\setup\\a\\f", kOpenRead);
  ASSERT_NE(open, nullptr);

  EXPECT_EQ(Run(std::string(kHeader) +
                "\"a\" -> \"x\"\nchange \"ディスク２\", \"disc2\\id.txt\"\n\"a\" -> \"y\"\n\"b\" -> \"z\""),
            1);

  ASSERT_EQ(ui.shown.size(), 2u);
  for (const auto& box : ui.shown) {
    EXPECT_EQ(box.text, kPrompt);
    EXPECT_EQ(box.title, kTitleChangeDisc);
    EXPECT_EQ(box.type, (unsigned)kMbOkCancel);
    EXPECT_EQ(box.owner, kOwner);
  }
  // The same source "a" is read from d:\setup\a before the change and from d:\a after it. The
  // lower-case letter stays in the paths; the prompt alone shows it in upper case.
  EXPECT_EQ(WindowPaths(), (Lines{"d:\\setup\\a\\f -> C:\\game\\x\\f", "d:\\a\\f -> C:\\game\\y\\f",
                                  "d:\\b\\f -> C:\\game\\z\\f"}));
  EXPECT_STREQ(SourceFolder, "d:\\");
  EXPECT_EQ(platform.files.openStreams(), 0);  // every stream was closed for the change
}

TEST_F(DiscChangeTest, CancelAsksWhetherToBreakOff) {
  // Cancel leads to a second question. Yes there ends the list with 0, while No returns to the
  // disc prompt, where OK lets the copy run and gives 1.
  const struct {
    std::vector<int> answers;
    int result;
    Lines titles;
  } cases[] = {
      {{kIdCancel, kIdYes}, 0, {kTitleChangeDisc, kTitleBreakOffConfirm}},
      {{kIdCancel, kIdNo, kIdOk}, 1, {kTitleChangeDisc, kTitleBreakOffConfirm, kTitleChangeDisc}},
      // The prompt comes even when the disc is in the drive already.
      {{kIdOk}, 1, {kTitleChangeDisc}},
  };
  // Present before any prompt, so a single OK is enough in each case that goes on.
  platform.files.AddFile("D:\\id.txt", "2");
  for (const auto& c : cases) {
    ui.shown.clear();
    ui.answers.assign(c.answers.begin(), c.answers.end());
    window.shown.clear();
    // A case that accepted the disc has left the source folder at the root of the drive.
    snprintf(SourceFolder, sizeof SourceFolder, "D:\\setup\\");
    EXPECT_EQ(Run(std::string(kHeader) + "change \"ディスク２\", \"id.txt\" \"a\" -> \"\""), c.result);
    Lines titles;
    for (const auto& box : ui.shown) titles.push_back(box.title);
    EXPECT_EQ(titles, c.titles);
    if (ui.shown.size() > 1) {
      EXPECT_EQ(ui.shown[1].text, kMsgAskBreakOff);
      EXPECT_EQ(ui.shown[1].type, (unsigned)kMbYesNo);
      EXPECT_EQ(ui.shown[1].owner, kOwner);
    }
    // Breaking off at the prompt happens before the copy behind it, so no progress window may have
    // opened.
    EXPECT_EQ(window.shown.size(), c.result ? 1u : 0u);
  }
}

}  // namespace
