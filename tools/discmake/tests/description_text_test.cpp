#include <gtest/gtest.h>

#include <string>

#include "description_text.h"
#include "disc_description.h"

namespace {

TEST(DescriptionText, TheReaderGetsAsciiWithEveryOtherCharacterEscaped) {
  struct Case {
    const char* name;
    std::string text;
    std::string ascii;  // what the reader gets; "" when refused
    const char* says;   // the refusal
  } cases[] = {
      {"texts, keys and comments", "caption = \"浅葱\"  # 表題\n",
       "caption = \"\\u6D45\\u8471\"  # ??\n", ""},
      {"a byte-order mark", "\xEF\xBB\xBF" "a = \"x\"\n", "a = \"x\"\n", ""},
      {"a literal string becomes the basic string of its value", "a = '\\\"表'\n", "a = \"\\\\\\\"\\u8868\"\n", ""},
      {"multi-line strings with quotes inside", "a = \"\"\"一\"\"\"\"\"\nb = '''二''''\n",
       "a = \"\"\"\\u4E00\"\"\"\"\"\nb = \"\"\"\\u4E8C'\"\"\"\n", ""},
      {"a literal string's quotes never join a double quote beside them into three",
       "a = ''\"x'\nb = '''y'''\"\n", "a = \"\" \"x'\nb = \"\"\"y\"\"\" \"\n", ""},
      {"an escaped quote does not end a string", "c = \"\\\"、\"\n", "c = \"\\\"\\u3001\"\n", ""},
      {"a character beyond the basic plane", "a = \"\xF0\x9F\x8E\xB4\"\n", "a = \"\\U0001F3B4\"\n", ""},
      {"a character after a string", "caption = \"x\"、\n", "", "1:14: U+3001 \"、\" stands outside a string"},
      {"after a multi-line string", "a = \"\"\"x\n\"\"\" 、\n", "", "2:5: U+3001"},
      {"a bare key", "\nキー = \"x\"\n", "", "2:1: U+30AD \"キ\" stands outside a string"},
      {"a no-break space", "a =\xC2\xA0\"x\"\n", "", "1:4: U+00A0 \"\xC2\xA0\" stands outside"},
      {"a byte that is not UTF-8, in a string", "a = \"x\xFFy\"\n", "", "1:7: the byte 0xFF is not UTF-8"},
      {"an overlong form", "# \xC0\xAF\n", "", "1:3: the byte 0xC0 is not UTF-8"},
      {"a surrogate", "a = \"\xED\xA0\x80\"\n", "", "1:6: the byte 0xED is not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DescriptionText text;
    std::string why;
    bool taken = text.Prepare(c.text, &why);
    if (c.ascii.empty()) {
      EXPECT_FALSE(taken);
      EXPECT_EQ(why.find(c.says), 0u) << why;
    } else {
      EXPECT_TRUE(taken) << why;
      EXPECT_EQ(text.ascii(), c.ascii);
    }
  }
}

// What the reader makes of the escaped text: the same values, and its
// errors at their columns in the file. The last input is one the fuzzer
// found, on which the reader's own error path looked up a character outside
// its table.
TEST(DescriptionText, TheValuesAndTheReadersPlacesAreTheFilesOwn) {
  const std::string options = "\n[[option]]\nname = \"全部\"\ninclude = [\".\"]\n";
  DiscDescription d;
  std::string error;
  ASSERT_TRUE(ReadDescriptionText("caption = '浅葱\\の記憶'\nmaker = \"\"\"星\"詠み\"\"\"\ntitle = \"T\"\nbland = \"B\"\n"
                                  "program = \"a.exe\"\n" + options,
                                  "d.toml", &d, &error))
      << error;
  EXPECT_EQ(d.caption, "浅葱\\の記憶");
  EXPECT_EQ(d.maker, "星\"詠み");
  EXPECT_EQ(d.options.at(0).name, "全部");
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {"caption = \"浅葱の記憶\" maker = \"m\"\n", "d.toml:1:19: "},
      {"caption = \"\\q浅葱\"\n", "d.toml:1:"},
      {std::string("caption =+\"\x12\0\xE3\x80\x81\np~i\"\n", 22), "d.toml:1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(ReadDescriptionText(c.text, "d.toml", &d, &error));
    EXPECT_EQ(error.find(c.says), 0u) << error;
  }
}

// Malformed descriptions on which toml++ 3.3.0 read non-ASCII characters
// outside what it took for strings, into undefined behaviour (found by
// fuzz_description): each is refused with the place of its first fault.
TEST(DescriptionText, MalformedValuesBeforeStringsAreRefusedWithoutReadingOnIntoThem) {
  const std::string texts[] = {
      "caption = 0!W\"\"\"ω\"\"\"\n",
      "c=[[[[[[[[[[+[[[[[[[[[[[[[_[[[[[[[[[\"Ѥ\\\\*\\[[[[[[[[[",
      "\"\"\"\"R\\\u3040\n@DDXXXX\"X",
      "a = \"\"\"x\\  、\n\"\"\"\n",
      std::string("a = \"x\0y\"\n", 10),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    DiscDescription d;
    std::string error;
    EXPECT_FALSE(ReadDescriptionText(text, "bad.toml", &d, &error));
    EXPECT_EQ(error.find("bad.toml:1:"), 0u) << error;
  }
}

}  // namespace
