#include "shift_jis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Decoded {
  const char* bytes;
  int taken;
  unsigned short unit;
};

// Trail bytes of 5C (a backslash when read alone), the bytes Windows maps
// outside the ordinary ranges, and what is no character at all.
const Decoded kDecoded[] = {
    {"\x5C", 1, 0x005C},     {"\x7E", 1, 0x007E},     {"\x83\x5C", 2, 0x30BD},  // ソ
    {"\x95\x5C", 2, 0x8868}, {"\x94\x5C", 2, 0x80FD}, {"\x8F\x5C", 2, 0x5341},  // 表 能 十
    {"\x97\x5C", 2, 0x4E88}, {"\x90\x5C", 2, 0x7533},                           // 予 申
    {"\xA1", 1, 0xFF61},     {"\xDF", 1, 0xFF9F},     {"\x80", 1, 0x0080},
    {"\xA0", 1, 0xF8F0},     {"\xFF", 1, 0xF8F3},     {"\x81\x7C", 2, 0xFF0D},
    {"\xF0\x40", 2, 0xE000}, {"\xF9\xFC", 2, 0xE757}, {"\xFA\x5C", 2, 0x7E8A},
    {"\x83", 0, 0},          {"\x83\x7F", 0, 0},      {"\x85\x40", 0, 0},
    {"\x83\x20", 0, 0},      {"", 0, 0},
};

TEST(ShiftJis, DecodesAsCodePage932) {
  for (const Decoded& c : kDecoded) {
    unsigned short unit = 0;
    EXPECT_EQ(c.taken, ShiftJisDecodeChar(c.bytes, &unit)) << c.bytes;
    if (c.taken) {
      EXPECT_EQ(c.unit, unit) << c.bytes;
    }
  }
}

struct Encoded {
  unsigned short unit;
  const char* bytes;  // "" when code page 932 has no code that gives it back
};

// The characters a disc's names most often hold that Windows only
// best-fits, and the ones with several codes, where Windows' choice counts.
const Encoded kEncoded[] = {
    {0x30BD, "\x83\x5C"}, {0x005C, "\x5C"},     {0xFF61, "\xA1"},     {0xF8F0, "\xA0"},
    {0xFF0D, "\x81\x7C"}, {0xFF5E, "\x81\x60"}, {0x2225, "\x81\x61"}, {0xFFE2, "\x81\xCA"},
    {0x2235, "\x81\xE6"}, {0x2160, "\x87\x54"}, {0x7E8A, "\xFA\x5C"}, {0xE000, "\xF0\x40"},
    {0x2212, ""},         {0x301C, ""},         {0x2016, ""},         {0x203E, ""},
    {0x00A5, ""},         {0xAC8C, ""},         {0xD800, ""},         {0x0000, ""},
};

TEST(ShiftJis, EncodesOnlyWhatComesBack) {
  for (const Encoded& c : kEncoded) {
    char bytes[2] = {0, 0};
    int n = ShiftJisEncodeChar(c.unit, bytes);
    EXPECT_EQ(std::string(c.bytes), std::string(bytes, n)) << std::hex << c.unit;
  }
}

TEST(ShiftJis, EveryEncodedUnitDecodesToItself) {
  int encoded = 0;
  for (unsigned unit = 1; unit < 0x10000; ++unit) {
    char bytes[3] = {0, 0, 0};
    int n = ShiftJisEncodeChar((unsigned short)unit, bytes);
    if (n == 0) continue;
    ++encoded;
    unsigned short back = 0;
    ASSERT_EQ(n, ShiftJisDecodeChar(bytes, &back)) << std::hex << unit;
    ASSERT_EQ(unit, back) << std::hex << unit;
  }
  // ASCII and the single bytes, JIS X 0208, the NEC and IBM rows and the
  // user-defined area: Windows' table holds 9,401 distinct characters
  // besides the zero.
  EXPECT_EQ(9401, encoded);
}

TEST(ShiftJis, EveryCharacterHasACodeThatGivesItBack) {
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      char text[3] = {(char)lead, (char)trail, 0};
      unsigned short unit = 0;
      if (ShiftJisDecodeChar(text, &unit) != 2) continue;
      char bytes[2];
      ASSERT_EQ(2, ShiftJisEncodeChar(unit, bytes)) << std::hex << lead << trail;
      unsigned short back = 0;
      ShiftJisDecodeChar(bytes, &back);
      ASSERT_EQ(unit, back);
    }
  }
}

}  // namespace
