#include "wide_text.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "code_page.h"
#include "shift_jis.h"

namespace {

typedef std::basic_string<WideUnit> Wide;

Wide W(const char16_t* text) { return Wide(text, text + std::char_traits<char16_t>::length(text)); }

Wide ToWide(const std::string& text, int* result = 0) {
  WideUnit out[600];
  int n = WideFromText(text.c_str(), out, 600);
  if (result) *result = n;
  return n < 0 ? Wide() : Wide(out, out + n);
}

std::string ToText(const Wide& wide, int* result = 0) {
  char out[2400];
  int n = TextFromWide(wide.c_str(), out, sizeof out);
  if (result) *result = n;
  return n < 0 ? std::string() : std::string(out, n);
}

// The sample's names: ソ 表 能 十 予 申 all end in the byte 5C.
struct Named {
  const char* bytes;
  const char16_t* wide;
};
const Named kNames[] = {
    {"\x90\xAF\x89\x72\x82\xDD\x83\x5C\x83\x74\x83\x67", u"星詠みソフト"},
    {"\x90\xF3\x94\x4B\x82\xCC\x8B\x4C\x89\xAF", u"浅葱の記憶"},
    {"C:\\Program Files\\\x95\x5C\x94\x5C\\\x8F\x5C\x97\x5C\x90\x5C\\", u"C:\\Program Files\\表能\\十予申\\"},
    {"\x83\x51\x81\x5B\x83\x80\x82\xF0\x8B\x4E\x93\xAE\x82\xB5\x82\xDC\x82\xB7\x81\x42", u"ゲームを起動します。"},
    {"\xB1\xBB\xB7\xDE", u"ｱｻｷﾞ"},
    {"", u""},
};

TEST(WideText, NamesWithTrailBytes5CComeAndGoWhole) {
  for (const Named& c : kNames) {
    EXPECT_EQ(ToWide(c.bytes), W(c.wide)) << c.bytes;
    EXPECT_EQ(ToText(W(c.wide)), c.bytes) << c.bytes;
  }
}

TEST(WideText, EveryCharacterOfCodePage932ComesBackAsItsBytes) {
  for (int lead = 0x20; lead <= 0xFF; ++lead) {
    for (int trail = ShiftJisIsLeadByte((unsigned char)lead) ? 0x40 : 0;
         trail <= (ShiftJisIsLeadByte((unsigned char)lead) ? 0xFC : 0); ++trail) {
      char bytes[3] = {(char)lead, (char)trail, 0};
      WideUnit unit;
      if (ShiftJisDecodeChar(bytes, &unit) == 0) continue;
      Wide wide = ToWide(bytes);
      ASSERT_EQ(wide, Wide(1, unit)) << lead << " " << trail;
      // Back as the code Windows writes for the character (the lowest of
      // NEC's and IBM's duplicates), or for the escapes' own characters as
      // an escape; either reads as the same unit.
      std::string back = ToText(wide);
      char written[2];
      int n = ShiftJisEncodeChar(unit, written);
      int escapeCode = (unsigned char)written[0] >= 0xF0 && (unsigned char)written[0] <= 0xF4 && back.size() == 4;
      if (!escapeCode) {
        EXPECT_EQ(back, std::string(written, n)) << lead << " " << trail;
      }
      EXPECT_EQ(ToWide(back), wide);
    }
  }
}

TEST(WideText, EveryUnitComesBackExactly) {
  for (int u = 1; u <= 0xFFFF; ++u) {
    Wide wide(1, (WideUnit)u);
    int n;
    std::string text = ToText(wide, &n);
    ASSERT_GT(n, 0) << u;
    ASSERT_EQ(ToWide(text), wide) << u;
    char bytes[2];
    if (ShiftJisEncodeChar((WideUnit)u, bytes) == 0) {
      ASSERT_EQ(n, kWideEscapeBytes) << u;
      // Plain Shift-JIS to every byte rule: two characters, no ASCII byte.
      for (char c : text) ASSERT_GE((unsigned char)c, 0x80) << u;
      ASSERT_EQ(CharacterLength(text.c_str()), 2);
      ASSERT_EQ(CharacterLength(text.c_str() + 2), 2);
    }
  }
}

TEST(WideText, HangulPathsKeepTheirBackslashes) {
  const char16_t* paths[] = {u"C:\\게임\\", u"C:\\Users\\김\\AppData\\Local\\Temp\\", u"C:\\게임\\표\\소프트\\"};
  for (const char16_t* path : paths) {
    std::string text = ToText(W(path));
    std::string slashes, wideSlashes;
    for (const char* p = text.c_str(); *p; p += CharacterLength(p))
      if (*p == '\\') slashes += std::to_string(p - text.c_str()) + " ";
    int bytes = 0;
    for (const char16_t* p = path; *p; ++p) {
      if (*p == u'\\') wideSlashes += std::to_string(bytes) + " ";
      char encoded[2];
      bytes += *p < 0x80 ? 1 : ShiftJisEncodeChar(*p, encoded) ? 2 : kWideEscapeBytes;
    }
    EXPECT_EQ(slashes, wideSlashes);
    EXPECT_EQ(ToWide(text), W(path));
  }
  // The escapes' own characters and units that cannot be encoded, side by side.
  Wide mixed = W(u"\uE03F\uE100ソ\uE33A\uAC00\u00A5\u2212\U0001F3AE");
  mixed += (WideUnit)0xDC00;  // a lone surrogate
  EXPECT_EQ(ToWide(ToText(mixed)), mixed);
}

TEST(WideText, BytesThatAreNoCharacter) {
  const struct {
    const char* bytes;
    const char16_t* shown;
  } cases[] = {
      {"\x83", u"・"},  // a lead byte cut from its trail
      {"ab\x83", u"ab・"},
      {"\x85\x40z", u"・z"},      // no character of code page 932
      {"\x83\x7F", u"・\u007F"},  // 7F is no trail byte: two characters
  };
  for (const auto& c : cases) {
    int n;
    ToWide(c.bytes, &n);
    EXPECT_EQ(n, -1) << c.bytes;
    WideUnit out[16];
    WideFromShownText(c.bytes, out, 16);
    EXPECT_EQ(Wide(out), W(c.shown)) << c.bytes;
  }
  // A high escape with no low one behind it is the user-defined character it is.
  EXPECT_EQ(ToWide("\xF0\x80"
                   "a"),
            W(u"\uE03Fa"));
  EXPECT_EQ(ToWide("\xF0\x80"), W(u"\uE03F"));
}

TEST(WideText, BufferLimits) {
  WideUnit wide[8];
  EXPECT_EQ(WideFromText("\x83\x5C"
                         "abc",
                         wide, 5),
            4);  // ソabc and the zero unit
  EXPECT_EQ(WideFromText("\x83\x5C"
                         "abcd",
                         wide, 5),
            -1);
  EXPECT_EQ(WideFromText("", wide, 1), 0);
  EXPECT_EQ(WideFromText("", wide, 0), -1);
  EXPECT_EQ(WideFromShownText("\x83\x5C"
                              "abcd",
                              wide, 5),
            4);
  EXPECT_EQ(Wide(wide), W(u"ソabc"));

  const Wide hangul = W(u"a게");  // 1 + 4 bytes
  char text[8];
  EXPECT_EQ(TextFromWide(hangul.c_str(), text, 6), 5);
  memset(text, 'x', sizeof text);
  for (int size = 0; size < 6; ++size) {
    EXPECT_EQ(TextFromWide(hangul.c_str(), text, size), -1) << size;  // never half an escape
  }
  const Wide so = W(u"aソ");
  EXPECT_EQ(TextFromWide(so.c_str(), text, 4), 3);
  EXPECT_EQ(TextFromWide(so.c_str(), text, 3), -1);
}

}  // namespace
