/*
 * Tests the disc check in two ways: by calling CheckDisc in the process and by running the
 * disccheck program through the shell for its exit code and output. Discs holds two scratch disc
 * folders; a test fills them with Write, mostly with CleanDisc changed by Apply, and then either
 * calls Check or hands the folder paths to RunDisccheck. The in-process tests read the report's
 * diagnostics, the message each option ends with and the plan of what would be installed. Many
 * expected values are exact lines, columns and path lengths, so a change to a file list in a test
 * shifts them.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "broken_discs.h"
#include "disc_check.h"
#include "disc_media.h"
#include "host_files.h"
#include "text_encoding.h"
#include "temp_folder.h"

namespace {

// A scratch folder with the two disc roots, removed at the end.
struct Discs {
  std::string root;
  // Both roots are made at once, so that Check can name both even where a test writes nothing to
  // the second disc.
  Discs() {
    root = MakeTempFolder("disccheck-test");
    mkdir(First().c_str(), 0755);
    mkdir(Second().c_str(), 0755);
  }
  ~Discs() { system(("rm -rf '" + root + "'").c_str()); }
  std::string First() const { return root + "/disc1"; }
  std::string Second() const { return root + "/disc2"; }
  // Keys are paths on the disc. A key that begins with disc2/ goes to the second root without that
  // prefix, so disc2/m/m.dat becomes m/m.dat there; every other key goes to the first.
  void Write(const DiscFiles& files) const {
    for (const auto& f : files) {
      bool second = f.first.compare(0, 6, "disc2/") == 0;
      std::string path = (second ? Second() : First()) + "/" + f.first.substr(second ? 6 : 0);
      // Makes the parent folders from the outside in, starting behind the root. mkdir fails on one
      // that is there already, and that result is ignored on purpose of the loop's simplicity: the
      // write needs only that the folder exists.
      for (size_t slash = path.find('/', root.size() + 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
      std::ofstream(path, std::ios::binary) << f.second;
    }
  }
  // Runs CheckDisc on both roots. Without a media name the request keeps its default media and
  // capacity.
  CheckReport Check(const std::string& media = "") const {
    CheckRequest request;
    DiscMedia m{"", 0};
    std::string why;
    if (!media.empty() && ParseDiscMedia(media, &m, &why)) {
      request.media = m.name;
      request.capacity = m.capacity;
    }
    request.discs = {First(), Second()};
    request.programs = "C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
    CheckReport report;
    CheckDisc(request, &report);
    return report;
  }
};

// Gives one line per diagnostic, file:line:column: message / explanation, to be printed when an
// expectation fails.
std::string Describe(const CheckReport& report) {
  std::string s;
  for (const Diagnostic& d : report.diagnostics)
    s += d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message + " / " +
         d.explanation + "\n";
  return s;
}

// The words must match the severity texts in the table of broken discs; what is neither error nor
// warning counts as info.
const char* SeverityName(Severity s) { return s == kError ? "error" : s == kWarning ? "warning" : "info"; }

TEST(DiscCheck, TheCleanDiscHasNothingToSay) {
  const struct {
    const char* name;
    std::vector<DiscChange> changes;
  } cases[] = {
      {"one disc", {}},
      // The picture and the notes are read from the first disc, whichever
      // disc the last installation ended with.
      {"the option ends with the second disc in the drive",
       {{"filelist0.txt", "\"標準\", 1, \"game.exe\"\n\"data\" -> \"\"\nchange \"Disc 2\", \"disc2.id\"\n\"m\" -> \"m\"\n",
         false},
        {"disc2/disc2.id", "2", false},
        {"disc2/m/m.dat", "m", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new pair of folders for each case, so that no file of the case before is left on the disc.
    Discs discs;
    discs.Write(Apply(CleanDisc(), c.changes));
    CheckReport report = discs.Check();
    EXPECT_EQ(report.errors, 0) << Describe(report);
    EXPECT_EQ(report.warnings, 0) << Describe(report);
    // Fatal, because the next line indexes options[0].
    ASSERT_EQ(report.options.size(), 1u);
    EXPECT_EQ(report.options[0].endsWith, "");
    EXPECT_EQ(report.runEndsWith, "");
    // Nothing but the note on the DirectX offer.
    EXPECT_EQ(report.diagnostics.size(), 1u) << Describe(report);
  }
}

// Runs the whole table of broken discs. A row's diagnostic is found by its exact message and a
// piece of its explanation, and only then are severity, place and error count compared, so a wrong
// line shows as a wrong line and not as a missing diagnostic.
TEST(DiscCheck, EachBrokenDiscGivesItsDiagnosticAtItsPlace) {
  for (const BrokenDisc& broken : BrokenDiscs()) {
    SCOPED_TRACE(broken.name);
    Discs discs;
    discs.Write(Apply(CleanDisc(), broken.changes));
    CheckReport report = discs.Check(broken.media);
    std::string message = Utf8(broken.message);
    // Points into report.diagnostics, so report must stay alive and unchanged while found is used.
    // Where several match, the last one counts.
    const Diagnostic* found = nullptr;
    for (const Diagnostic& d : report.diagnostics)
      if (d.message == message && d.explanation.find(broken.explains) != std::string::npos) found = &d;
    if (!found) {
      ADD_FAILURE() << "not found\n" << Describe(report);  // and on to the next case
      continue;
    }
    EXPECT_STREQ(SeverityName(found->severity), broken.severity);
    EXPECT_EQ(found->file, broken.file);
    EXPECT_EQ(found->line, broken.line);
    EXPECT_EQ(found->column, broken.column);
    EXPECT_EQ(report.errors, broken.errors) << Describe(report);
    // A fatal fault ends the road a user takes: the run, or the option.
    std::string ends = report.runEndsWith;
    // An end of the run goes before an end of the option; only when the run has none is option 0
    // asked. A row that is not fatal must leave both empty.
    if (ends.empty() && !report.options.empty()) ends = report.options[0].endsWith;
    EXPECT_EQ(ends, broken.fatal ? message : "") << Describe(report);
  }
}

TEST(DiscCheck, GoesOnAfterAFatalStatementToTheNextOne) {
  Discs discs;
  discs.Write(Apply(CleanDisc(), {{"filelist0.txt",
                                   "\"標準\", 1, \"game.exe\"\n"
                                   "\"nodata\" -> \"\"\n"
                                   "\"data\" \"\"\n"
                                   "\"data\" -> \"\"\n"
                                   "shortcat \"a\", \"b\"\n",
                                   false}}));
  CheckReport report = discs.Check();
  std::vector<std::string> places;
  // Errors only: the report also carries notes, such as the one on the DirectX offer, which have
  // no part in this order.
  for (const Diagnostic& d : report.diagnostics)
    if (d.severity == kError) places.push_back(std::to_string(d.line) + ":" + std::to_string(d.column));
  // The missing folder, the missing arrow, the misspelt keyword; the good
  // copy in between is carried out, so the program is found.
  EXPECT_EQ(places, (std::vector<std::string>{"2:1", "3:8", "5:1"})) << Describe(report);
  ASSERT_EQ(report.options.size(), 1u);
  // The option keeps the message of its first fatal statement, although the check went on and
  // found later errors.
  EXPECT_EQ(report.options[0].endsWith, Utf8("コピー元フォルダ\"D:\\nodata\\\"にアクセス出来ません。"));
}

TEST(DiscCheck, AShortcutAfterARefusedOneIsNamedAtItsOwnLine) {
  Discs discs;
  discs.Write(Apply(CleanDisc(), {{"filelist0.txt",
                                   "\"標準\", 1, \"game.exe\"\n"
                                   "\"data\" -> \"\"\n"
                                   "shortcat \"a\", \"readme.txt\"\n"
                                   "shortcut \"Read\", \"nothere.txt\"\n",
                                   false}}));
  CheckReport report = discs.Check();
  const Diagnostic* found = nullptr;
  for (const Diagnostic& d : report.diagnostics)
    if (d.explanation.find("nothere.txt is not among the files") != std::string::npos) found = &d;
  ASSERT_NE(found, nullptr) << Describe(report);
  EXPECT_EQ(found->line, 4) << Describe(report);
}

TEST(DiscCheck, PlanOfTheSampleDiscIsWhatItsInstallationWrites) {
  Discs discs;
  // The /. behind each source copies the contents into the root that exists already, instead of
  // making a folder disc1 inside it. Fatal on failure, as everything below reads these files.
  ASSERT_EQ(system(("cp -a '" DEXO_SAMPLE_DIR "/disc1/.' '" + discs.First() + "' && cp -a '" DEXO_SAMPLE_DIR
                    "/disc2/.' '" + discs.Second() + "'").c_str()),
            0);
  // Adds the two programs after the copy. Their contents are short stubs: the 7 bytes of "MZ game"
  // are the first term in the sum of copied bytes below.
  discs.Write({{"installer.exe", "MZ"}, {"game/asagi.exe", "MZ game"}});
  CheckReport report = discs.Check();
  EXPECT_EQ(report.errors, 0) << Describe(report);
  EXPECT_EQ(report.warnings, 0) << Describe(report);
  ASSERT_EQ(report.options.size(), 2u);
  const Plan& plan = report.options[0].plan;
  const std::string game = "C:\\Program Files\\Hoshiyomi\\AsagiNoKioku\\";
  const std::string programs = "C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
  // The folders Start made come first, deepest first, then the first disc's
  // picture for the uninstaller (the option ends on disc 2), the game, and
  // the rest of the uninstaller.
  const std::string fields = programs + "|星詠みソフト|浅葱の記憶";
  // Compared as a whole, so the order of the entries is tested as well as their text.
  EXPECT_EQ(plan.log, (std::vector<std::string>{
                     "{", "^" + game, "^C:\\Program Files\\Hoshiyomi\\", ":" + game + "uninst\\",
                     "!" + game + "uninst\\installer.bmp.new", "!" + game + "uninst\\installer.bmp",
                     game + "asagi.exe", game + "scenario.txt", game + "scene.txt", game + "voice.dat",
                     ":" + game + "movie\\", game + "movie\\opening.dat", "!" + game + "uninst\\installer.exe.new",
                     "!" + game + "uninst\\installer.exe", "!" + game + "uninst\\install.txt.new",
                     "!" + game + "uninst\\install.txt", ">浅葱の記憶", "?software\\Hoshiyomi\\AsagiNoKioku",
                     ";" + fields, "*" + fields + "|AsagiNoKioku.lnk", "*" + fields + "|シナリオを読む.lnk", "}"}));
  ASSERT_EQ(plan.prompts.size(), 1u);
  EXPECT_EQ(plan.prompts[0], "ドライブDに「浅葱の記憶 ディスク2」を入れてＯＫを押してください。");
  // The run's mark, deleted again at the end, is none of it.
  std::vector<std::pair<std::string, std::string>> record = {
      {"instdrv", "D:\\"}, {"exepath", game + "asagi.exe"}, {"instopt", "0"}, {"gamedir", game}};
  EXPECT_EQ(plan.record, record);
  // The five terms are the five files of the game, 5635 bytes together; the uninstaller's files,
  // such as the 2 bytes of installer.exe, are not counted.
  EXPECT_EQ(report.options[0].copiedBytes, 7 + 35 + 545 + 2048 + 3000);
  ASSERT_EQ(plan.shortcuts.size(), 2u);
  EXPECT_EQ(plan.shortcuts[1].target, game + "\\scenario.txt");  // the doubled backslash, as handed to the shell
}

// The program as a build pipeline runs it.
int RunDisccheck(const std::string& arguments, std::string* out) {
  // Standard error is dropped, so out holds the report alone.
  FILE* p = popen((std::string(DEXO_DISCCHECK) + " " + arguments + " 2>/dev/null").c_str(), "r");
  char buffer[4096];
  // Cleared for each run, so that tests can use one string for several runs.
  out->clear();
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out->append(buffer, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Exit code 0 stands for a check without errors, 1 for a report with errors and 2 for a check that
// could not run.
TEST(DiscCheckProgram, ExitCodesAndReports) {
  Discs clean, broken;
  clean.Write(CleanDisc());
  broken.Write(Apply(CleanDisc(), {{"filelist0.txt", "\"標準\", 1, \"game.exe\"\n\"nodata\" -> \"\"\n", false}}));
  std::string out;
  EXPECT_EQ(RunDisccheck(clean.First(), &out), 0);
  EXPECT_NE(out.find("disccheck: 0 errors, 0 warnings"), std::string::npos) << out;
  EXPECT_EQ(RunDisccheck(broken.First(), &out), 1);
  EXPECT_NE(out.find(Utf8("filelist0.txt:2:1: error: コピー元フォルダ\"D:\\nodata\\\"にアクセス出来ません。\n")), std::string::npos)
      << out;
  EXPECT_NE(out.find(Utf8("option 0: ends with: コピー元フォルダ")), std::string::npos) << out;
  EXPECT_EQ(RunDisccheck("--json " + broken.First(), &out), 1);
  // Compares just the first 32 characters, which is the exact length of the expected beginning, so
  // the order of the fields is tested too.
  EXPECT_EQ(out.compare(0, 32, "{\"errors\":2,\"warnings\":0,\"diagno"), 0) << out;
  // JSON puts a backslash before each quote and each backslash of the message, so the end nodata\"
  // becomes nodata\\\" in the output.
  EXPECT_NE(out.find(Utf8("\"line\":2,\"column\":1,\"message\":\"コピー元フォルダ\\\"D:\\\\nodata\\\\\\\"に")), std::string::npos) << out;
  EXPECT_EQ(RunDisccheck("--plan " + clean.First(), &out), 0);
  EXPECT_NE(out.find("  log ?software\\Brand\\Test\n"), std::string::npos) << out;
  EXPECT_EQ(RunDisccheck("--media cd650 " + clean.First(), &out), 0);
  EXPECT_NE(out.find("info: Disc 1 takes "), std::string::npos) << out;
  // Could not run: no such folder, an installer folder off the disc, no arguments, an unknown option or media.
  EXPECT_EQ(RunDisccheck("--media cd600 " + clean.First(), &out), 2);
  EXPECT_EQ(RunDisccheck(clean.root + "/none", &out), 2);
  EXPECT_EQ(RunDisccheck("--root " + clean.First() + " " + clean.Second(), &out), 2);
  EXPECT_EQ(RunDisccheck("", &out), 2);
  EXPECT_EQ(RunDisccheck("--frobnicate " + clean.First(), &out), 2);
  // Looks at the last run only, the one with the unknown option: it must print nothing to standard
  // output.
  EXPECT_EQ(out, "");
}

// A report that never reached its reader is no clean disc: a full disk
// (/dev/full fails every write) gives "could not run".
TEST(DiscCheckProgram, AReportThatCannotBeWrittenIsAFailure) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "this machine has no /dev/full";
  Discs clean;
  clean.Write(CleanDisc());
  // The text report, the JSON report with the plan and the help text are tried in turn, since a
  // failed write must be noticed in each.
  for (std::string arguments : {clean.First(), "--json --plan " + clean.First(), std::string("--help")}) {
    int status = system((std::string(DEXO_DISCCHECK) + " " + arguments + " >/dev/full 2>/dev/null").c_str());
    // system returns a wait status, not an exit code, so both parts are needed: the shell exited
    // by itself, and with code 2.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << arguments << ": status " << status;
  }
}

// Every text of a report is UTF-8, also where a host's name is not.
TEST(DiscCheckProgram, JsonStaysUtf8WithANameThatIsNot) {
  Discs discs;
  // In UTF-8 the byte E9 begins a sequence of three bytes, but here a t and a dot follow it, so
  // neither E9 is part of a character. Each is shown as <E9>, and the name counts as an error.
  discs.Write(Apply(CleanDisc(), {{"data/\xE9t\xE9.txt", "e", false}}));
  std::string out;
  EXPECT_EQ(RunDisccheck("--json --plan " + discs.First(), &out), 1);
  EXPECT_TRUE(IsUtf8(out)) << out;
  EXPECT_NE(out.find("D:\\\\data\\\\<E9>t<E9>.txt (disc 1)"), std::string::npos) << out;
}

TEST(DiscCheckProgram, AnInstallerInASubfolderOfItsDisc) {
  Discs discs;
  DiscFiles files;
  // Moves every file of the clean disc into setup, so the disc's root and the installer's folder
  // differ and --root has to name the root.
  for (const auto& f : CleanDisc()) files["setup/" + f.first] = f.second;
  discs.Write(files);
  std::string out;
  EXPECT_EQ(RunDisccheck("--plan --root " + discs.First() + " " + discs.First() + "/setup", &out), 0) << out;
  // The installer starts as D:\setup\installer.exe; the record names the drive.
  EXPECT_NE(out.find("  record instdrv D:\\\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  file C:\\Program Files\\Brand\\Test\\readme.txt 9\n"), std::string::npos) << out;
}

}  // namespace


namespace {

// The reports that the Windows build must give word for word as well (its
// Wine test reads the same files).
TEST(DiscCheckProgram, ReportsAreTheRecordedOnes) {
  std::vector<BrokenDisc> table = BrokenDiscs();
  for (const char* name : {"sample", "header without its comma", "source folder missing"}) {
    SCOPED_TRACE(name);
    Discs discs;
    // The sample disc is the default; a name found in the table replaces it with that broken disc.
    // A name with no row would be compared as the sample, so the names here, in the table and of
    // the report files must agree.
    DiscFiles files = SampleDisc(DEXO_SAMPLE_DIR);
    for (const BrokenDisc& b : table)
      if (b.name == std::string(name)) files = Apply(CleanDisc(), b.changes);
    discs.Write(files);
    std::string out;
    // The exit code is not looked at, as clean and broken discs share this loop; the text is
    // compared instead.
    RunDisccheck("--plan " + discs.First() + " " + discs.Second(), &out);
    std::string file = std::string(DEXO_REPORTS_DIR) + "/" + name + ".txt";
    // DEXO_RECORD_REPORTS=1 records them anew, to be read over before they are committed.
    if (getenv("DEXO_RECORD_REPORTS")) std::ofstream(file, std::ios::binary) << out;
    // Opened after the recording above, whose stream is closed at the end of its statement, so a
    // recording run compares the output with what it has just written. A file that does not exist
    // reads as empty and fails the comparison.
    std::ifstream in(file, std::ios::binary);
    std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(out, recorded) << "recorded in " << file;
  }
}

}  // namespace

namespace {

// The clean disc has files in data already, so 65536 more pass the limit of 65536. The files are
// empty, as only their number matters.
TEST(DiscCheck, AFolderOfMoreThan65536FilesEndsTheCopy) {
  Discs discs;
  discs.Write(CleanDisc());
  std::string many = discs.First() + "/data/";
  for (int i = 0; i < 65536; ++i) {
    FILE* f = fopen((many + std::to_string(i)).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  CheckReport report = discs.Check();
  std::string message = Utf8("コピー元フォルダ\"D:\\data\\\"のファイルが多すぎます（65536個まで）。");
  ASSERT_EQ(report.options.size(), 1u);
  EXPECT_EQ(report.options[0].endsWith, message) << Describe(report);
  ASSERT_FALSE(report.diagnostics.empty());
  EXPECT_EQ(report.diagnostics[0].message, message);
  EXPECT_EQ(report.diagnostics[0].line, 2);
}

}  // namespace

namespace {

// A file the disc lists but that cannot be opened: a link to nowhere.
TEST(DiscCheck, AFileThatCannotBeOpenedEndsTheInstallationAtItsStatement) {
  Discs discs;
  discs.Write(CleanDisc());
  // The folder's listing shows the link, but opening it fails because its target does not exist.
  ASSERT_EQ(symlink("/nonexistent/disccheck", (discs.First() + "/data/lost.dat").c_str()), 0);
  CheckReport report = discs.Check();
  std::string message = Utf8("ファイルのコピーが正常に行われませんでした。");
  ASSERT_EQ(report.options.size(), 1u);
  EXPECT_EQ(report.options[0].endsWith, message) << Describe(report);
  // Exactly one error: a copy that breaks off must not bring further errors about what was not
  // copied after it.
  EXPECT_EQ(report.errors, 1) << Describe(report);
  ASSERT_FALSE(report.diagnostics.empty());
  EXPECT_EQ(report.diagnostics[0].message, message);
  EXPECT_EQ(report.diagnostics[0].line, 2);
  EXPECT_NE(report.diagnostics[0].explanation.find("D:\\data\\lost.dat cannot be opened"), std::string::npos);
}

}  // namespace

namespace {

// The file-list format's other spellings of a destination install cleanly,
// logged with backslashes.
TEST(DiscCheck, ADestinationWithATrailingBackslashOrASlashIsClean) {
  Discs discs;
  // In the file the second line reads "data" -> "data\", so the backslash before the closing quote
  // must not be taken as an escape. The slash in data/more must come out as a backslash in the
  // log.
  discs.Write(Apply(CleanDisc(), {{"filelist0.txt", "\"標準\", 1, \"data\\game.exe\"\n\"data\" -> \"data\\\"\n"
                                                    "\"data\" -> \"data/more\"\n", false}}));
  CheckReport report = discs.Check();
  EXPECT_EQ(report.errors, 0) << Describe(report);
  ASSERT_EQ(report.options.size(), 1u);
  const std::vector<std::string>& log = report.options[0].plan.log;
  for (const std::string line : {":C:\\Program Files\\Brand\\Test\\data\\",
                                 "C:\\Program Files\\Brand\\Test\\data\\more\\game.exe"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

// The copy ends at the first file whose destination is too long; the check
// names every one.
TEST(DiscCheck, EveryDestinationTooLongIsNamed) {
  Discs discs;
  std::string sub(225, 'd');
  discs.Write(Apply(CleanDisc(), {{"filelist0.txt", "\"標準\", 1, \"" + sub + "\\\\game.exe\"\n\"data\" -> \"" + sub + "\"\n", false}}));
  CheckReport report = discs.Check();
  std::string folder = "C:\\Program Files\\Brand\\Test\\" + sub + "\\";
  std::vector<std::string> found;
  for (const Diagnostic& d : report.diagnostics)
    if (d.line == 2) found.push_back(d.message + " / " + d.explanation);
  EXPECT_EQ(found, (std::vector<std::string>{
                       Utf8("パス\"" + folder + "game.exe\"が長すぎます。") + " / The path " + folder +
                           "game.exe is too long: it is 262 bytes, 3 more than the 259 it may have.",
                       Utf8("パス\"" + folder + "readme.txt\"が長すぎます。") + " / The path " + folder +
                           "readme.txt is too long: it is 264 bytes, 5 more than the 259 it may have."}))
      << Describe(report);
}

// A user of Vista or later who may not write Program Files installs into
// the user's own programs folder by default, where the same path is longer.
TEST(DiscCheck, APathTooLongOnlyInTheStandardUsersDestinationIsNamed) {
  Discs discs;
  std::string sub(200, 'd');
  discs.Write(Apply(CleanDisc(), {{"filelist0.txt", "\"標準\", 1, \"" + sub + "\\game.exe\"\n\"data\" -> \"" + sub + "\"\n", false}}));
  CheckReport report = discs.Check();
  std::string folder = "C:\\Users\\Player\\AppData\\Local\\Programs\\Brand\\Test\\" + sub + "\\";
  EXPECT_EQ(report.errors, 1) << Describe(report);
  std::vector<std::string> found;
  for (const Diagnostic& d : report.diagnostics)
    if (d.severity == kError) found.push_back(d.file + ":" + std::to_string(d.line) + " " + d.explanation);
  EXPECT_EQ(found, (std::vector<std::string>{
                       "filelist0.txt:2 The path " + folder +
                       "readme.txt is too long: it is 261 bytes, 2 more than the 259 it may have. (So it is for a "
                       "user of Windows Vista or later who may not write Program Files: the installer's default "
                       "destination is then the user's own programs folder "
                       "C:\\Users\\Player\\AppData\\Local\\Programs\\Brand\\.)"}));
  // The plan is the first user's.
  ASSERT_EQ(report.options.size(), 1u);
  EXPECT_EQ(report.options[0].plan.folders.at(0).compare(0, 17, "C:\\Program Files\\"), 0);
}

}  // namespace

namespace {

TEST(DiscCheck, AChangeWithoutAFolderForTheNextDiscIsAnErrorAtItsStatement) {
  Discs discs;
  discs.Write(Apply(CleanDisc(), {{"filelist0.txt",
                                   "\"標準\", 1, \"game.exe\"\n\"data\" -> \"\"\n"
                                   "change \"Disc 2\", \"disc2.id\"\n\"m\" -> \"m\"\n",
                                   false}}));
  // Built by hand, because Discs::Check names both roots and this test needs a request with the
  // first disc alone.
  CheckRequest request;
  request.discs = {discs.First()};
  request.programs = "C:\\Programs";
  CheckReport report;
  CheckDisc(request, &report);
  // Fatal, as diagnostics[0] is read next; with one error expected, that entry has to be the one
  // at the change statement.
  ASSERT_EQ(report.errors, 1) << Describe(report);
  const Diagnostic& d = report.diagnostics[0];
  EXPECT_EQ(d.line, 3);
  EXPECT_NE(d.explanation.find("asks for disc 2"), std::string::npos) << d.explanation;
  EXPECT_NE(d.explanation.find("no folder was given for it"), std::string::npos) << d.explanation;
  // The installation the check followed broke off at the prompt, as a user's would.
  EXPECT_EQ(report.options[0].plan.files.size(), 2u);
}

}  // namespace

namespace {

// A Start the installer refuses ends the installation before the DirectX
// offer: the note says so, not that the disc lacks the set-up.
TEST(DiscCheck, ARefusedStartIsWhyNoDirectXSetUpIsOffered) {
  // The set-up program is on the disc, so a note that the disc lacks it would be false here; only
  // the refused Start can be the reason.
  Discs discs;
  discs.Write(Apply(CleanDisc(), {{"install.txt", "caption \"a:b\"\nmaker \"m\"\ntitle \"t\"\nbland \"b\"\n", false},
                                  {"DirectX/dxsetup.exe", "MZ", false}}));
  CheckReport report = discs.Check();
  std::vector<std::string> notes;
  for (const Diagnostic& d : report.diagnostics)
    if (d.severity == kInfo) notes.push_back(d.explanation);
  EXPECT_EQ(notes, (std::vector<std::string>{"Option 0's installation ends before it completes, so no DirectX set-up "
                                             "is offered after it (disc 1, in the drive then, has "
                                             "DirectX\\dxsetup.exe)."}))
      << Describe(report);
}

}  // namespace
