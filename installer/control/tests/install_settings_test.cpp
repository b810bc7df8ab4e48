/*
 * Runs the install.txt reader against a fake disc and checks either the fields it fills or the
 * message that ends it. Disc supplies the text, and FatalOf runs the reader and hands back the
 * fatal message, or an empty string when the read completes. InstallSettings is process-wide and
 * the reader does not clear it, so the table-driven loops zero it before each case.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "fake_platform.h"
#include "install_settings.h"
#include "messages.h"

namespace {

// Holds the four required statements and leaves out the optional execmessage, so a case can put
// text before or behind it without the read ending at a missing statement.
const std::string kComplete = "caption \"Cap\"\nmaker \"Mk\"\ntitle \"Ti\"\nbland \"Br\"\n";

struct SettingsCase {
  const char* name;
  std::string installTxt;
  const char* caption;
  const char* maker;
  const char* title;
  const char* bland;
  int hasExecmessage;
  const char* execmessage;
};

struct InstallSettingsTest : ::testing::Test {
  FakePlatform platform;
  // The reader only ever sets hasExecmessage to 1 and leaves execmessage alone when the statement
  // is absent, so values of an earlier read would otherwise show up here.
  void SetUp() override { memset(&InstallSettings, 0, sizeof InstallSettings); }
  void Disc(const std::string& installTxt) { platform.files.AddFile("install.txt", installTxt); }
  void ExpectRead(const SettingsCase& c);
};

void InstallSettingsTest::ExpectRead(const SettingsCase& c) {
  // The framework calls SetUp once per test, but one test runs many cases through here, so the
  // fields are zeroed again for each.
  SetUp();
  Disc(c.installTxt);
  // A failed assertion returns from this helper only: the fields of this case are not compared,
  // and the caller's loop goes on to the next one.
  ASSERT_EQ(platform.FatalOf(ReadInstallSettings), "") << c.name << ": " << platform.LastMessage();
  EXPECT_STREQ(InstallSettings.caption, c.caption) << c.name;
  EXPECT_STREQ(InstallSettings.maker, c.maker) << c.name;
  EXPECT_STREQ(InstallSettings.title, c.title) << c.name;
  EXPECT_STREQ(InstallSettings.bland, c.bland) << c.name;
  EXPECT_EQ(InstallSettings.hasExecmessage, c.hasExecmessage) << c.name;
  EXPECT_STREQ(InstallSettings.execmessage, c.execmessage) << c.name;
  EXPECT_EQ(platform.files.openStreams(), 0) << c.name;
}

// Each lookup starts again at the front of the buffer. That is why the statements may stand in any
// order and why the first of two captions wins. The comparison is by exact bytes, so "Caption" is
// passed over like any unknown word, and its value is stepped over with it.
TEST_F(InstallSettingsTest, StatementsAreFoundAsWritten) {
  const SettingsCase cases[] = {
      {"plain", kComplete, "Cap", "Mk", "Ti", "Br", 0, ""},
      {"crlf reads as lf", "caption \"Cap\"\r\nmaker \"Mk\"\r\ntitle \"Ti\"\r\nbland \"Br\"\r\n", "Cap", "Mk",
       "Ti", "Br", 0, ""},
      {"any order, value on the next line after a comment",
       "bland\n; the brand\n\"Br\" title\t\"Ti\" maker \"Mk\" caption \"Cap\"", "Cap", "Mk", "Ti", "Br", 0, ""},
      {"keyword only in a comment is not found",
       "; caption \"No\"\n" + kComplete, "Cap", "Mk", "Ti", "Br", 0, ""},
      {"first statement wins", "caption \"One\"\ncaption \"Two\"\n" + kComplete, "One", "Mk", "Ti", "Br", 0, ""},
      {"Caption does not count", "Caption \"No\"\n" + kComplete, "Cap", "Mk", "Ti", "Br", 0, ""},
      {"blanks, semicolons and shift-jis verbatim",
       "caption \"a b ; \x83\x51\x81\x5b\x83\x80\"\nmaker \"\"\ntitle \"Ti\"\nbland \"Br\"\n",
       "a b ; \x83\x51\x81\x5b\x83\x80", "", "Ti", "Br", 0, ""},
      {"execmessage sets the flag", kComplete + "execmessage \"Go\"\n", "Cap", "Mk", "Ti", "Br", 1, "Go"},
      {"empty execmessage still sets it", kComplete + "execmessage \"\"\n", "Cap", "Mk", "Ti", "Br", 1, ""},
      {"other statements are ignored", "version \"3\"\nfoo bar\n" + kComplete, "Cap", "Mk", "Ti", "Br", 0, ""},
      {"a comma in an earlier value is stepped over",
       "caption \"a, b\"\nmaker \"Mk\"\ntitle \"Ti\"\nbland \"Br\"\n", "a, b", "Mk", "Ti", "Br", 0, ""},
      {"a comma alone in an earlier value", "caption \"a , b\"\nmaker \"Mk\"\ntitle \"Ti\"\nbland \"Br\"\n",
       "a , b", "Mk", "Ti", "Br", 0, ""},
      {"text behind ctrl-z is not seen", kComplete + "\x1A" + "execmessage \"Hidden\"\n", "Cap", "Mk", "Ti", "Br",
       0, ""},
  };
  for (const SettingsCase& c : cases) ExpectRead(c);
}

// The search steps over every quoted value whole: a keyword inside an
// earlier value is no statement, whatever follows it.
TEST_F(InstallSettingsTest, KeywordsInsideEarlierValuesAreNoStatements) {
  // Has no caption, so each case supplies its own and can place the misleading value before the
  // statements that follow.
  const std::string rest = "maker \"Mk\"\ntitle \"Ti\"\nbland \"Br\"\n";
  // In the case with bytes behind the closing quote, the search for title passes the word caption,
  // then "Cap" together with the title stuck to it, then "No" as a quoted value, and so reaches
  // "Ti". In x"y the quote is not the first byte of the word, so the word reader takes it as an
  // ordinary byte and the title behind it counts.
  const SettingsCase cases[] = {
      {"title in an execmessage before title",
       "caption \"Cap\"\nexecmessage \"Press any key at the title screen.\"\n" + rest, "Cap", "Mk", "Ti", "Br", 1,
       "Press any key at the title screen."},
      {"title and bland as the last words of a value",
       "caption \"Cap\"\nexecmessage \"see title\" \"Other\" \"bland\" \"X\"\n" + rest, "Cap", "Mk", "Ti", "Br", 1,
       "see title"},
      {"a value that is only a keyword", "execmessage \"title\"\ncaption \"Cap\"\n" + rest, "Cap", "Mk", "Ti",
       "Br", 1, "title"},
      {"a semicolon in a value starts no comment",
       "caption \"a ; b\" title \"Same line\"\nmaker \"Mk\"\nbland \"Br\"\ntitle \"Later\"\n", "a ; b", "Mk",
       "Same line", "Br", 0, ""},
      {"a value without its closing quote ends at its line",
       "version \"x title\ncaption \"Cap\"\n" + rest, "Cap", "Mk", "Ti", "Br", 0, ""},
      {"bytes right behind the closing quote stay in the value's word",
       "caption \"Cap\"title \"No\"\nmaker \"Mk\"\ntitle \"Ti\"\nbland \"Br\"\n", "Cap", "Mk", "Ti", "Br", 0, ""},
      {"a quote inside a word starts no value",
       "caption \"Cap\" x\"y title \"Ti\"\nmaker \"Mk\"\nbland \"Br\"\n", "Cap", "Mk", "Ti", "Br", 0, ""},
      {"an empty value", "execmessage \"\"title \"No\" caption \"Cap\"\n" + rest, "Cap", "Mk", "Ti", "Br", 1, ""},
      {"shift-jis value with a 0x5C trail byte", "caption \"\x95\x5c title\"\n" + rest, "\x95\x5c title", "Mk",
       "Ti", "Br", 0, ""},
  };
  for (const SettingsCase& c : cases) ExpectRead(c);
}

TEST_F(InstallSettingsTest, OnlyTheFirst65536BytesAreRead) {
  // The complete text is 47 bytes, so 65,489 blanks fill the buffer exactly and execmessage starts
  // at the first byte that is not read. As it is optional, its absence ends nothing and only the
  // flag shows it.
  std::string pad(65536 - kComplete.size(), ' ');
  Disc(kComplete + pad + "execmessage \"Hidden\"\n");
  ReadInstallSettings();
  EXPECT_EQ(InstallSettings.hasExecmessage, 0);

  // The limit counts translated bytes: CR LF pairs shrink to one.
  SetUp();
  std::string crlfPad;
  for (int i = 0; i < 40000; ++i) crlfPad += "\r\n";
  // 47 bytes, 40,000 line ends and 25,472 blanks make 65,519 translated bytes; the 16 bytes of the
  // statement bring that to 65,535, just inside the limit. Counted untranslated, the line ends
  // alone would take 80,000 bytes and push it out.
  Disc(kComplete + crlfPad + std::string(65536 - kComplete.size() - 40000 - 17, ' ') + "execmessage \"X\"\n");
  ReadInstallSettings();
  EXPECT_EQ(InstallSettings.hasExecmessage, 1);
}

// The order of the lookups decides which message comes: caption, maker, execmessage, title, bland.
// An empty file therefore reports the caption. A comma ends the keyword, so caption is found and
// its value is missing, whereas caption"C" is read as one word that equals no keyword.
TEST_F(InstallSettingsTest, MalformedFilesEndWithOneMessage) {
  const struct {
    const char* name;
    std::string installTxt;  // "<none>": no file
    std::string message;
  } cases[] = {
      {"no file", "<none>", kMsgInstallTxtOpen},
      {"empty file", "", kMsgNoCaption},
      {"no maker", "caption \"C\" title \"T\" bland \"B\"", kMsgNoMaker},
      {"no title", "caption \"C\" maker \"M\" bland \"B\"", kMsgNoTitleOrBland},
      {"no bland", "caption \"C\" maker \"M\" title \"T\"", kMsgNoTitleOrBland},
      {"bare word for a value", "caption word\n", kMsgStringExpected},
      {"keyword against a comma", "caption, \"C\"\n", kMsgStringExpected},
      {"unclosed value", "caption \"C\nmaker \"M\"\n", kMsgStringUnclosed},
      {"value running into the end", "caption \"C", kMsgStringUnclosed},
      {"keyword at the very end", "maker \"M\" caption", kMsgStringExpected},
      {"keyword against the quote matches nothing", "caption\"C\" maker \"M\" title \"T\" bland \"B\"",
       kMsgNoCaption},
  };
  for (const auto& c : cases) {
    SetUp();
    platform.files.files.clear();
    if (c.installTxt != "<none>") Disc(c.installTxt);
    EXPECT_EQ(platform.FatalOf(ReadInstallSettings), c.message) << c.name;
    EXPECT_EQ(platform.files.openStreams(), 0) << c.name;
  }
}

TEST_F(InstallSettingsTest, ValuesLongerThanTheirFieldEndNamingTheStatement) {
  // A setting field has 260 bytes, one of them for the zero byte: 259 characters are the longest
  // value that fits, and 260 the shortest that does not.
  std::string v259(259, 'v'), v260(260, 'v');
  std::string rest = "maker \"M\" title \"T\" bland \"B\"\n";

  Disc("caption \"" + v259 + "\"\n" + rest);
  ASSERT_EQ(platform.FatalOf(ReadInstallSettings), "");
  EXPECT_EQ(strlen(InstallSettings.caption), 259u);

  Disc("caption \"" + v260 + "\"\n" + rest);
  EXPECT_EQ(platform.FatalOf(ReadInstallSettings), "caption文の文字列が長すぎます。");

  // The execmessage field is larger, 1,024 bytes, so its limit lies at 1,023 characters. The
  // message begins with the keyword being looked up, which tells the two limits apart.
  Disc("caption \"C\" " + rest + "execmessage \"" + std::string(1023, 'e') + "\"");
  ASSERT_EQ(platform.FatalOf(ReadInstallSettings), "");
  EXPECT_EQ(strlen(InstallSettings.execmessage), 1023u);

  Disc("caption \"C\" " + rest + "execmessage \"" + std::string(1024, 'e') + "\"");
  EXPECT_EQ(platform.FatalOf(ReadInstallSettings), "execmessage文の文字列が長すぎます。");
}

TEST_F(InstallSettingsTest, LongWordsOfEarlierValuesDoNotFailLaterLookups) {
  // A 1,000-byte execmessage word is passed over while looking for the
  // 260-byte fields behind it.
  Disc("execmessage \"" + std::string(1000, 'e') + "\"\n" + kComplete);
  // Caption is looked up first and has to get past all 1,000 bytes, far more than its own field
  // holds. The later execmessage lookup still fits them into its 1,024 bytes.
  ASSERT_EQ(platform.FatalOf(ReadInstallSettings), "");
  EXPECT_STREQ(InstallSettings.caption, "Cap");
  EXPECT_EQ(strlen(InstallSettings.execmessage), 1000u);
}

}  // namespace
