/*
 * Checks the translation between CR LF on disk and LF in memory, using the in-memory file system
 * that SetUp installs for each test. Stored bytes go in through AddFile and come back through
 * ReadTextFile, or go out through WriteText and are compared as stored. ReadByteFile serves as the
 * untranslated counterpart.
 */
#include <gtest/gtest.h>

#include <string>

#include "fake_file_system.h"
#include "text_file.h"

namespace {

struct TextFileTest : ::testing::Test {
  FakeFileSystem files;
  void SetUp() override { UseFiles(&files); }
};

struct ReadCase {
  const char* name;
  std::string stored;
  std::string read;
};

TEST_F(TextFileTest, ReadingTranslatesAsTheWindowsRunTimeDoes) {
  const ReadCase cases[] = {
      {"lf stays", "a\nb\n", "a\nb\n"},
      {"cr lf becomes lf", "a\r\nb\r\n", "a\nb\n"},
      {"lone cr stays", "a\rb", "a\rb"},
      {"cr at the end stays", "a\r", "a\r"},
      {"cr cr lf", "a\r\r\n", "a\r\n"},
      {"ctrl-z ends the text", std::string("ab\x1A" "cd", 5), "ab"},
      {"ctrl-z after cr", std::string("a\r\x1A" "b", 4), "a\r"},
      {"zero byte is data", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"empty", "", ""},
  };
  for (const ReadCase& c : cases) {
    files.AddFile("C:\\t.txt", c.stored);
    char buffer[64];
    int n = ReadTextFile("C:\\t.txt", buffer, sizeof buffer);
    // A failed read returns -1, which as a string length would be huge, so it is taken as empty
    // text.
    EXPECT_EQ(std::string(buffer, n < 0 ? 0 : n), c.read) << c.name;
    EXPECT_EQ(files.openStreams(), 0) << c.name;
  }
}

TEST_F(TextFileTest, CrLfAcrossTheReadBufferBoundaryIsOneLineFeed) {
  // The reader refills every 4096 bytes: put the CR last in the first fill.
  std::string stored(4095, 'x');
  // The CR is byte 4096 and its LF byte 4097. Of 4100 stored bytes only that CR is dropped, since
  // the later one has no LF after it, which leaves 4099.
  stored += "\r\ny\rz";
  files.AddFile("C:\\t.txt", stored);
  static char buffer[8192];
  int n = ReadTextFile("C:\\t.txt", buffer, sizeof buffer);
  ASSERT_EQ(n, 4095 + 4);
  EXPECT_EQ(std::string(buffer + 4095, 4), "\ny\rz");
}

TEST_F(TextFileTest, ReadStopsAtTheLimitOfTranslatedBytes) {
  files.AddFile("C:\\t.txt", "a\r\nb\r\nc");
  char buffer[4];
  // The limit counts bytes after translation: three come from the four stored bytes a, CR, LF, b.
  EXPECT_EQ(ReadTextFile("C:\\t.txt", buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "a\nb");
  EXPECT_EQ(ReadByteFile("C:\\t.txt", buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "a\r\n");
}

TEST_F(TextFileTest, MissingFileReadsAsMinusOne) {
  char buffer[4];
  EXPECT_EQ(ReadTextFile("C:\\none.txt", buffer, 4), -1);
  EXPECT_EQ(ReadByteFile("C:\\none.txt", buffer, 4), -1);
}

TEST_F(TextFileTest, WritingTurnsEveryLineFeedIntoCrLf) {
  files.AddFolder("C:\\");
  FileStream* f = files.Open("C:\\t.txt", kOpenWrite);
  ASSERT_NE(f, nullptr);
  std::string longLine(1000, 'q');
  // A CR already before the LF is kept, so the second line is stored with CR CR LF.
  EXPECT_EQ(WriteText(f, "a\nb\r\n"), 1);
  EXPECT_EQ(WriteText(f, (longLine + "\n").c_str()), 1);
  files.Close(f);
  EXPECT_EQ(files.FileBytes("C:\\t.txt"), "a\r\nb\r\r\n" + longLine + "\r\n");
}

TEST_F(TextFileTest, WriteReportsAFullDisk) {
  FileStream* f = files.Open("C:\\t.txt", kOpenWrite);
  // The text takes four bytes once its LF is translated, one more than the disk has left.
  files.diskSpace = 3;
  EXPECT_EQ(WriteText(f, "ab\n"), 0);
  files.Close(f);
}

}  // namespace
