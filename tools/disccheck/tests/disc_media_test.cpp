/*
 * Checks how a media word becomes a capacity and how much room a folder takes on a disc. Both are
 * counted in whole sectors, so the tests use sizes at a sector's edge, where rounding shows.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "disc_media.h"
#include "temp_folder.h"

namespace {

// A byte count rounds down: 10485761 gives 10485760, as a part of a sector holds nothing.
TEST(DiscMedia, NamesAndByteCountsGiveWholeSectorCapacities) {
  struct Case {
    const char* word;
    long long capacity;
  } cases[] = {
      {"cd650", 681984000LL},   {"cd700", 737280000LL},    {"dvd5", 4700372992LL},
      {"dvd9", 8543666176LL},   {"10485760", 10485760LL},  {"10485761", 10485760LL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    DiscMedia media;
    std::string why;
    ASSERT_TRUE(ParseDiscMedia(c.word, &media, &why)) << why;
    EXPECT_EQ(media.capacity, c.capacity);
    EXPECT_EQ(media.capacity % kSectorBytes, 0);
  }
}

// Names are case-sensitive, a count is digits alone, and 4096 shows that a valid number can still
// be too small.
TEST(DiscMedia, AnythingElseIsRefusedWithTheNamesItTakes) {
  for (const char* word : {"", "cd", "CD650", "dvd", "700MB", "-5", "1e9", "4096", "99999999999999999999"}) {
    SCOPED_TRACE(word);
    DiscMedia media;
    std::string why;
    EXPECT_FALSE(ParseDiscMedia(word, &media, &why));
    EXPECT_FALSE(why.empty());
  }
  std::string why;
  DiscMedia media;
  ParseDiscMedia("floppy", &media, &why);
  EXPECT_NE(why.find("cd650|cd700|dvd5|dvd9|BYTES"), std::string::npos) << why;
}

// A folder's room counts each file in whole sectors (an empty file and a
// one-byte file alike), so a disc of many small files is not overfilled.
TEST(DiscMedia, ATreeTakesWholeSectorsPerFileAndRoomPerFolder) {
  struct Scratch {
    std::string root;
    Scratch() {
      root = MakeTempFolder("disc-media-test");
    }
    // Runs even when an ASSERT leaves the test early.
    ~Scratch() { system(("rm -rf '" + root + "'").c_str()); }
  } scratch;
  const std::string& root = scratch.root;
  // An empty DiscSpace already includes the root folder, so AddFolder below stands for sub alone.
  DiscSpace empty;
  EXPECT_EQ(DiscSpaceOfFolder(root), empty.used());

  mkdir((root + "/sub").c_str(), 0755);
  std::ofstream(root + "/one") << "x";
  std::ofstream(root + "/sub/none");
  // A sparse file takes its length, not its blocks.
  std::ofstream(root + "/sub/big");
  // One byte past three sectors must take four.
  ASSERT_EQ(0, truncate((root + "/sub/big").c_str(), 3 * kSectorBytes + 1));
  DiscSpace expected;
  expected.AddFolder();
  expected.AddFile(1);
  expected.AddFile(0);
  expected.AddFile(3 * kSectorBytes + 1);
  EXPECT_EQ(DiscSpaceOfFolder(root), expected.used());
  EXPECT_EQ(DiscSpace::OfFile(1), DiscSpace::OfFile(kSectorBytes));
  EXPECT_EQ(DiscSpace::OfFile(kSectorBytes + 1) - DiscSpace::OfFile(kSectorBytes), kSectorBytes);
  // -1 tells a missing folder from an empty one.
  EXPECT_EQ(DiscSpaceOfFolder(root + "/missing"), -1);
}

}  // namespace
