/*
 * Feeds whole scripts to ReadSceneScript as strings and checks the statements or the first fault
 * that come back. Read runs one script and keeps its result, so each test builds a text,
 * constructs a Read and looks at ok, then at script on success or at problem on failure. The tests
 * cover a script using every statement, a table of faults with their lines, picture names close to
 * the forbidden ones, and the limit on the number of statements. Shift-JIS bytes are written as
 * escapes, so the tests do not depend on the encoding of the source.
 */
#include "scene_script.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

namespace {

struct Read {
  // On the heap because a SceneScript has room for 1000 statements of about 300 bytes each, some
  // 300 KB.
  std::unique_ptr<SceneScript> script{new SceneScript};
  SceneProblem problem{};
  int ok;
  // Passes the size with the bytes, so a zero byte inside the script reaches the reader instead of
  // ending the text. The members above are initialized before this body runs, so both pointers are
  // ready.
  explicit Read(const std::string& text) { ok = ReadSceneScript(text.data(), text.size(), script.get(), &problem); }
  const SceneStatement& operator[](int i) const { return script->statements[i]; }
};

TEST(SceneScript, ReadsEveryStatementWithItsLine) {
  // Comments, blank lines, CR LF line ends, tabs, Shift-JIS texts whose trail
  // bytes are a backslash or a semicolon's neighbours, and no final line end.
  const std::string text =
      "; the opening\r\n"
      "title \"\x90\xF3\x89\xA9\"\r\n"
      "\r\n"
      "picture \"pictures\\\x95\x5C.bmp\"   ; the first picture\r\n"
      "\ttext \"a;b\"\r\n"
      "wait\r\n"
      "whirl \"b.bmp\",1500\r\n"
      "whirl \"c.bmp\" , 0 , \"l\"\r\n"
      "text \"\"\n"
      "end";
  Read r(text);
  ASSERT_EQ(r.ok, 1) << r.problem.fault << " at " << r.problem.line;
  ASSERT_EQ(r.script->count, 8);
  struct Expected {
    int operation, line;
    const char* text;
    int32_t duration;
    const char* options;
  } expected[] = {
      {kSceneTitle, 2, "\x90\xF3\x89\xA9", 0, ""},
      {kScenePicture, 4, "pictures\\\x95\x5C.bmp", 0, ""},
      {kSceneText, 5, "a;b", 0, ""},
      {kSceneWait, 6, "", 0, ""},
      {kSceneWhirl, 7, "b.bmp", 1500, ""},
      {kSceneWhirl, 8, "c.bmp", 0, "l"},
      {kSceneText, 9, "", 0, ""},
      {kSceneEnd, 10, "", 0, ""},
  };
  // A plain new leaves the statements unset, so the empty texts, empty options and zero durations
  // expected here have to be written by the reader.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].operation, expected[i].operation);
    EXPECT_EQ(r[i].line, expected[i].line);
    EXPECT_STREQ(r[i].text, expected[i].text);
    EXPECT_EQ(r[i].duration, expected[i].duration);
    EXPECT_STREQ(r[i].options, expected[i].options);
  }
}

// Several faulty scripts also show no picture, such as "1 wait", yet the fault on the line is
// expected: the missing picture is reported only when nothing else is wrong.
TEST(SceneScript, ReportsTheFirstFaultWithItsLine) {
  const std::string longText(kSceneTextSize, 'x');
  struct Case {
    const char* what;
    // A std::string rather than a pointer, since one case holds a zero byte; that case gives its
    // length of 26 because the text would otherwise be cut at the zero.
    std::string text;
    int fault, line;
  } cases[] = {
      {"unknown statement", "picture \"a.bmp\"\nshow \"b.bmp\"\n", kSceneUnknownStatement, 2},
      {"keyword in capitals", "Picture \"a.bmp\"", kSceneUnknownStatement, 1},
      {"keyword run into a word", "pictures \"a.bmp\"", kSceneUnknownStatement, 1},
      {"line starting with a digit", "1 wait", kSceneUnknownStatement, 1},
      {"missing file name", "picture\n", kSceneExpectedText, 1},
      {"file name without quotes", "picture a.bmp", kSceneExpectedText, 1},
      {"text without its closing quote", "picture \"a.bmp\"\ntext \"hello\nwait", kSceneUnendedText, 2},
      {"text too long", "picture \"a.bmp\"\ntext \"" + longText + "\"", kSceneTextTooLong, 2},
      {"text one byte shorter is fine, then a fault", "picture \"a.bmp\"\ntext \"" + longText.substr(1) + "\"\nx",
       kSceneUnknownStatement, 3},
      {"control character in a text", "picture \"a.bmp\"\ntext \"a\x01" "b\"", kSceneControlCharacter, 2},
      {"zero byte in a text", std::string("picture \"a.bmp\"\ntext \"a\0b\"", 26), kSceneControlCharacter, 2},
      {"lead byte before the closing quote", "picture \"a.bmp\"\ntext \"a\x82\"", kSceneHalfCharacter, 2},
      {"lead byte before a non-trail byte", "picture \"a.bmp\"\ntext \"\x82\x20\"", kSceneHalfCharacter, 2},
      {"whirl without its duration", "whirl \"a.bmp\"", kSceneExpectedComma, 1},
      {"whirl with a word for a duration", "whirl \"a.bmp\", fast", kSceneBadNumber, 1},
      {"whirl with a negative duration", "whirl \"a.bmp\", -5", kSceneBadNumber, 1},
      {"whirl with a digit run into letters", "whirl \"a.bmp\", 15x", kSceneBadNumber, 1},
      {"whirl longer than a minute", "whirl \"a.bmp\", 60001", kSceneBadNumber, 1},
      {"whirl with a huge duration", "whirl \"a.bmp\", 99999999999999999999", kSceneBadNumber, 1},
      {"whirl options without quotes", "whirl \"a.bmp\", 100, l", kSceneExpectedText, 1},
      {"something after a statement", "picture \"a.bmp\" \"b.bmp\"", kSceneExtraText, 1},
      {"wait with an argument", "picture \"a.bmp\"\nwait 3", kSceneExtraText, 2},
      {"empty picture name", "picture \"\"", kSceneBadPictureName, 1},
      {"picture from a drive", "picture \"C:a.bmp\"", kSceneBadPictureName, 1},
      {"picture from the root", "picture \"\\a.bmp\"", kSceneBadPictureName, 1},
      {"picture from the parent folder", "picture \"pictures\\..\\..\\a.bmp\"", kSceneBadPictureName, 1},
      {"whirl to the parent folder", "whirl \"../a.bmp\", 10", kSceneBadPictureName, 1},
      {"no picture at all", "; nothing\ntitle \"x\"\nwait\n", kSceneNoPicture, 0},
      {"empty script", "", kSceneNoPicture, 0},
  };
  for (const Case& c : cases) {
    Read r(c.text);
    EXPECT_EQ(r.ok, 0) << c.what;
    EXPECT_EQ(r.problem.fault, c.fault) << c.what;
    EXPECT_EQ(r.problem.line, c.line) << c.what;
  }
}

TEST(SceneScript, AcceptsNamesThatOnlyLookLikeParentSteps) {
  // "..." and "..x" are names; in "\x95\x5C..\\" the trail byte 0x5C is no separator.
  for (const char* name : {"...\\a.bmp", "..x\\a.bmp", "a..\\b.bmp", "\x95\x5C..\\a.bmp"}) {
    // Only a folder step of exactly two dots is refused. Read byte by byte, the last name would
    // seem to hold a backslash, two dots and a backslash, and would be turned down wrongly.
    Read r(std::string("picture \"") + name + "\"");
    EXPECT_EQ(r.ok, 1) << name;
  }
}

TEST(SceneScript, HoldsAsManyStatementsAsItHasRoomFor) {
  std::string text = "picture \"a.bmp\"\n";
  // Starts at 1 because the picture line is the first statement: 1 + 999 waits make 1000.
  for (int i = 1; i < kMaxSceneStatements; ++i) text += "wait\n";
  Read full(text);
  EXPECT_EQ(full.ok, 1);
  EXPECT_EQ(full.script->count, kMaxSceneStatements);
  Read over(text + "; a comment is no statement\nwait\n");
  EXPECT_EQ(over.ok, 0);
  EXPECT_EQ(over.problem.fault, kSceneTooManyStatements);
  EXPECT_EQ(over.problem.line, kMaxSceneStatements + 2);
}

}  // namespace
