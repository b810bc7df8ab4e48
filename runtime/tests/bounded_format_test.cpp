// The deliverables' snprintf under Wine, on msvcrt.dll's _vsnprintf: always
// terminated, and the whole text's length when the buffer is too small.
#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <string>

extern "C" int __cdecl __ms_snprintf(char* out, size_t size, const char* format, ...);

namespace {

struct FormatCase {
  size_t size;
  std::string text;  // formatted with "%s"
  std::string stored;
  int result;
};

TEST(BoundedFormat, TerminatesAndGivesTheWholeLength) {
  const std::string longText(5000, 'x');
  const FormatCase cases[] = {
      {16, "abc", "abc", 3},
      {4, "abc", "abc", 3},
      {4, "abcd", "abc", 4},  // fits only without its terminator
      {1, "abc", "", 3},
      {4, std::string(600, 'y'), "yyy", 600},
      {8, longText, "xxxxxxx", 5000},  // more than the first scratch buffers hold
      {600, longText, std::string(599, 'x'), 5000},
  };
  for (const FormatCase& c : cases) {
    char buffer[1024];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(__ms_snprintf(buffer, c.size, "%s", c.text.c_str()), c.result) << c.size << " " << c.text.size();
    EXPECT_EQ(std::string(buffer), c.stored) << c.size << " " << c.text.size();
    EXPECT_EQ(buffer[c.size], '#') << "nothing written past the buffer";
  }
}

TEST(BoundedFormat, ZeroSizeWritesNothing) {
  char buffer[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(__ms_snprintf(buffer, 0, "%d-%s", 42, "ab"), 5);
  EXPECT_EQ(buffer[0], '#');
}

TEST(BoundedFormat, FormatsAsMsvcrtDoes) {
  char buffer[64];
  EXPECT_EQ(__ms_snprintf(buffer, sizeof buffer, "%.*s\\%d:%u", 2, "D:\\setup", -7, 4000000000u), 16);
  EXPECT_STREQ(buffer, "D:\\-7:4000000000");
}

}  // namespace
