/*
 * Builds version resources byte by byte in memory and checks what VersionInfoString reads from
 * them. Text and Block are layered on Node, which turns a key, a value and finished children into
 * one padded node, so a test describes a whole block as nested calls. Read turns a negative result
 * into a marker text, so an empty string and a missing one compare differently. One test looks
 * strings up across two tables; the other cuts or falsifies a good block and expects nothing to be
 * found.
 */
#include "version_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One node of a version block, laid out as resource compilers write it.
std::string Node(const std::u16string& key, int type, const std::string& value, unsigned valueLength,
                 const std::vector<std::string>& children) {
  // Room for the three header words, filled in last because the length counts the children too.
  std::string b(6, '\0');
  for (char16_t c : key + u'\0') b += std::string{(char)(c & 0xFF), (char)(c >> 8)};
  while (b.size() % 4) b += '\0';
  b += value;
  while (b.size() % 4) b += '\0';
  for (const std::string& child : children) {
    b += child;
    while (b.size() % 4) b += '\0';
  }
  b[0] = (char)(b.size() & 0xFF), b[1] = (char)(b.size() >> 8);
  b[2] = (char)valueLength, b[3] = (char)(valueLength >> 8);
  b[4] = (char)type;
  return b;
}

std::string Text(const std::u16string& key, const std::u16string& value) {
  std::string bytes;
  for (char16_t c : value + u'\0') bytes += std::string{(char)(c & 0xFF), (char)(c >> 8)};
  // The length is in UTF-16 units with the zero: "1.0" gives 4, though its value takes 8 bytes.
  return Node(key, 1, bytes, (unsigned)value.size() + 1, {});
}

std::string Block(const std::vector<std::string>& tables) {
  std::string fixed(52, '\x01');  // VS_FIXEDFILEINFO, not read
  std::string translation("\x11\x04\xa4\x03", 4);
  // VarFileInfo comes first, so the search must step over a sibling to reach StringFileInfo.
  return Node(u"VS_VERSION_INFO", 0, fixed, 52,
              {Node(u"VarFileInfo", 1, "", 0, {Node(u"Translation", 0, translation, 4, {})}),
               Node(u"StringFileInfo", 1, "", 0, tables)});
}

std::u16string Read(const std::string& block, const char* key, int size = 64) {
  unsigned short out[64];
  int n = VersionInfoString(block.data(), (unsigned)block.size(), key, out, size);
  if (n < 0) return u"<none>";
  return std::u16string(out, out + n);
}

TEST(VersionInfoString, FindsTheStringInAnyTableAndAlignment) {
  // Keys of odd and even length shift the values by two bytes.
  std::string block = Block({Node(u"040904B0", 1, "", 0, {Text(u"Comments", u"x")}),
                             Node(u"041103A4", 1, "", 0,
                                  {Text(u"FileDescription", u"インストーラー"), Text(u"ProductVersion", u"2.10 β"),
                                   Text(u"Empty", u"")})});
  EXPECT_EQ(Read(block, "ProductVersion"), u"2.10 β");
  EXPECT_EQ(Read(block, "FileDescription"), u"インストーラー");
  EXPECT_EQ(Read(block, "Comments"), u"x");
  EXPECT_EQ(Read(block, "Empty"), u"");
  // A key that only begins a stored one must not match.
  EXPECT_EQ(Read(block, "Product"), u"<none>");
  EXPECT_EQ(Read(block, "ProductVersion", 3), u"2.");  // cut to the room given
}

TEST(VersionInfoString, AMalformedOrCutBlockFindsNothingAndReadsNoFurther) {
  std::string block = Block({Node(u"041103A4", 1, "", 0, {Text(u"ProductVersion", u"1.0")})});
  ASSERT_EQ(Read(block, "ProductVersion"), u"1.0");
  // The root still states its full length, so every shorter block is refused at the root.
  for (size_t cut = 0; cut < block.size(); ++cut) {
    // Only the bytes given are read (ASan sees any read past them).
    std::string head = block.substr(0, cut);
    std::vector<char> exact(head.begin(), head.end());
    unsigned short out[8];
    int n = VersionInfoString(exact.data(), (unsigned)exact.size(), "ProductVersion", out, 8);
    EXPECT_EQ(n, -1) << cut;
  }
  std::string lying = block;
  lying[0] = (char)0xFF, lying[1] = (char)0xFF;  // longer than the block
  EXPECT_EQ(Read(lying, "ProductVersion"), u"<none>");
  EXPECT_EQ(VersionInfoString(nullptr, 0, "ProductVersion", nullptr, 0), -1);
}

}  // namespace
