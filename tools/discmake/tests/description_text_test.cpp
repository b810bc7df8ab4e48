#include <gtest/gtest.h>

#include <string>

#include "description_text.h"

namespace {

TEST(DescriptionText, OnlyAsciiStandsOutsideStringsAndComments) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;  // "" when taken
  } cases[] = {
      {"texts, keys and comments", "caption = \"浅葱の記憶\"  # 表題\n\"キー\" = 'リテラル'\n", ""},
      {"a byte-order mark", "\xEF\xBB\xBF" "caption = \"x\"\n", ""},
      {"multi-line strings with quotes inside",
       "a = \"\"\"一\"二\"\"三\n四\"\"\"\"\"\nb = '''五''六\n七'''\nc = \"\\\"、\"\n", ""},
      {"a character after a string", "caption = \"x\"、\n", "1:14: U+3001 \"、\" stands outside a string"},
      {"after a multi-line string", "a = \"\"\"x\n\"\"\" 、\n", "2:5: U+3001"},
      {"a bare key", "\nキー = \"x\"\n", "2:1: U+30AD \"キ\" stands outside a string"},
      {"a no-break space", "a =\xC2\xA0\"x\"\n", "1:4: U+00A0 \"\xC2\xA0\" stands outside"},
      {"a byte that is not UTF-8, in a string", "a = \"x\xFFy\"\n", "1:7: the byte 0xFF is not UTF-8"},
      {"an overlong form", "# \xC0\xAF\n", "1:3: the byte 0xC0 is not UTF-8"},
      {"a surrogate", "a = \"\xED\xA0\x80\"\n", "1:6: the byte 0xED is not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    bool taken = CheckDescriptionText(c.text, &why);
    if (*c.says == 0) {
      EXPECT_TRUE(taken) << why;
    } else {
      EXPECT_FALSE(taken);
      EXPECT_EQ(why.find(c.says), 0u) << why;
    }
  }
}

}  // namespace
