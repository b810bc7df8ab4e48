/*
 * Checks the tokenizer one function at a time on short literal texts. The good cases compare the
 * returned offset as well as the copied bytes, since callers move on by that offset and a wrong
 * one would spoil the next token. The bad cases run under FatalOf and compare the message that
 * ends the program.
 */
#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "messages.h"
#include "script_reader.h"

namespace {

struct ScriptReaderTest : ::testing::Test {
  FakePlatform platform;
};

// A comment is skipped together with its line end, and blanks are then looked for again: "; a\n ;
// b\n\tx" takes 4 + 1 + 4 + 1 = 10 bytes. A comment without a line end stops at the zero byte and
// not behind it.
TEST_F(ScriptReaderTest, SkipBlanksStepsOverBlanksAndComments) {
  const struct {
    const char* text;
    int offset;
  } cases[] = {
      {"", 0},
      {"x", 0},
      {" \t\nx", 3},
      {"\rx", 0},  // CR is no blank
      {"; note\nx", 7},
      {"; a\n ; b\n\tx", 10},
      {"; runs to the end", 17},
      {"a;b", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SkipBlanks(c.text), c.offset) << c.text;
}

// The offset counts the skipped bytes too: 7 before copy in the second case, plus its 4 letters,
// gives 11. A comma or the end gives an empty word and offset 0, so a loop over words must step
// over commas itself.
TEST_F(ScriptReaderTest, ReadWordStopsAtBlanksCommasAndTheEnd) {
  const struct {
    const char* text;
    int offset;
    const char* word;
  } cases[] = {
      {"copy x", 4, "copy"},
      {"  ; c\n copy,", 11, "copy"},
      {",rest", 0, ""},
      {"", 0, ""},
      {"a\"b;c d", 5, "a\"b;c"},  // quotes and semicolons inside a word are bytes
      {"\x82\xa0\x82\xa2\tx", 4, "\x82\xa0\x82\xa2"},
      {"word\r\nnext", 5, "word\r"},
  };
  for (const auto& c : cases) {
    char out[16];
    EXPECT_EQ(ReadWord(c.text, out, sizeof out, "long"), c.offset) << c.text;
    EXPECT_STREQ(out, c.word) << c.text;
  }
}

TEST_F(ScriptReaderTest, ReadQuotedTakesTheBytesBetweenTheQuotes) {
  const struct {
    const char* text;
    int offset;
    const char* value;
  } cases[] = {
      {"\"abc\" x", 5, "abc"},
      {" ; c\n \"a ; b\"", 13, "a ; b"},
      {"\"\"", 2, ""},
      {"\"\x83\x5c\x95\x5c\"", 6, "\x83\x5c\x95\x5c"},  // Shift-JIS with 0x5C trail bytes
  };
  for (const auto& c : cases) {
    char out[16];
    EXPECT_EQ(ReadQuoted(c.text, out, sizeof out, "long"), c.offset) << c.text;
    EXPECT_STREQ(out, c.value) << c.text;
  }
}

TEST_F(ScriptReaderTest, MalformedInputEndsWithItsMessage) {
  // Eight bytes hold seven characters, so the eighth digit of the two over-long cases is the one
  // that fails.
  char out[8];
  const struct {
    const char* name;
    std::function<void()> op;
    const char* message;
  } cases[] = {
      {"bare word for a value", [&] { ReadQuoted("word", out, sizeof out, "long"); }, kMsgStringExpected},
      {"nothing for a value", [&] { ReadQuoted("  ", out, sizeof out, "long"); }, kMsgStringExpected},
      {"value over two lines", [&] { ReadQuoted("\"ab\ncd\"", out, sizeof out, "long"); }, kMsgStringUnclosed},
      {"value to the end", [&] { ReadQuoted("\"abc", out, sizeof out, "long"); }, kMsgStringUnclosed},
      {"value one byte too long", [&] { ReadQuoted("\"12345678\"", out, sizeof out, "long"); }, "long"},
      {"word one byte too long", [&] { ReadWord("12345678", out, sizeof out, "long"); }, "long"},
      {"no comma", [&] { ExpectComma(" x"); }, kMsgCommaExpected},
      {"arrow without >", [&] { ExpectArrow("-x"); }, kMsgArrowExpected},
      {"no arrow", [&] { ExpectArrow("x"); }, kMsgArrowExpected},
      {"lone dash at the end", [&] { ExpectArrow("-"); }, kMsgArrowExpected},
  };
  for (const auto& c : cases) EXPECT_EQ(platform.FatalOf(c.op), c.message) << c.name;
}

TEST_F(ScriptReaderTest, FieldsFitUpToTheirSizeLessOne) {
  char out[8];
  EXPECT_EQ(ReadQuoted("\"1234567\"", out, sizeof out, "long"), 9);
  EXPECT_STREQ(out, "1234567");
  EXPECT_EQ(ReadWord("1234567 ", out, sizeof out, "long"), 7);
  EXPECT_STREQ(out, "1234567");
}

// Blanks and comments on both sides are consumed, leaving the position at the next token: " ,  ;
// c\n\tx" takes 1 + 1 + 2 + 4 + 1 = 9 bytes.
TEST_F(ScriptReaderTest, CommaAndArrowConsumeWhatFollowsThem) {
  EXPECT_EQ(ExpectComma(" ,  ; c\n\tx"), 9);
  EXPECT_EQ(ExpectComma(","), 1);
  EXPECT_EQ(ExpectArrow("-> ; c\nx"), 7);
  EXPECT_EQ(ExpectArrow(" ->x"), 3);
}

}  // namespace
