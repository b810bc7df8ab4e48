/*
 * Builds small game trees and descriptions in memory, lays them out on discs and checks the file
 * lists, the number of discs, how full they get and the refusals. Tree and Options turn short
 * literals into the input of LayOutDiscs. The resulting layout goes with the same tree and
 * description to FileListTexts, and Statements cuts those texts down to lines that can be
 * compared. File sizes are just numbers in the tree, so no game files are created here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disc_layout.h"
#include "disc_media.h"

namespace {

// A game tree from "folder/" and "folder/file=bytes" lines, parents first.
GameTree Tree(const std::vector<std::string>& lines) {
  GameTree tree;
  // The root is folder 0, with an empty path and parent -1; files without a slash in their line
  // land in it.
  tree.folders.push_back(GameFolder{"", "", -1, {}});
  for (const std::string& line : lines) {
    if (line.back() == '/') {
      std::string path = line.substr(0, line.size() - 1);
      size_t slash = path.rfind('/');
      std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
      // Only folders already added are searched, so a parent must be listed before its children;
      // otherwise the folder hangs under the root. "a/b/" gives path "a/b", parent "a" and the
      // Windows path "a\b".
      int index = 0;
      for (size_t i = 0; i < tree.folders.size(); ++i)
        if (tree.folders[i].path == parent) index = (int)i;
      std::string windows = path;
      for (char& c : windows) c = c == '/' ? '\\' : c;
      tree.folders.push_back(GameFolder{path, windows, index, {}});
      continue;
    }
    size_t equals = line.find('=');
    std::string path = line.substr(0, equals);
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    // For a file in the root, slash is npos and slash + 1 wraps to 0, so the whole path becomes
    // the name. The file's folder must have been listed earlier, or the file is added nowhere.
    for (GameFolder& f : tree.folders)
      if (f.path == folder)
        f.files.push_back(GameFile{path.substr(slash + 1), path, std::stoll(line.substr(equals + 1))});
  }
  return tree;
}

// One option per include list, all named "o"; the order of the lists is the order of the options
// and of their file lists.
DiscDescription Options(const std::vector<std::vector<std::string>>& includes) {
  DiscDescription d;
  d.caption = "C";
  d.program = "game.exe";
  for (const auto& include : includes) d.options.push_back(DescribedOption{"o", include, {}});
  return d;
}

// Each option's list without its header, as "disc folder -> destination"
// and "change probe" lines.
std::vector<std::string> Statements(const GameTree& tree, const DiscDescription& d, const DiscLayout& layout) {
  std::vector<std::string> out;
  for (const std::string& text : FileListTexts(tree, d, layout)) {
    std::string lines;
    // The header ends at the first line break, and the statements start behind its two characters.
    size_t start = text.find("\r\n") + 2;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::string line = text.substr(start, end - start);
      // Only what follows the last ", " of a change line is kept, the probe file's name, so the
      // expected lists need not repeat the prompt before it.
      if (line.compare(0, 7, "change ") == 0) line = "change " + line.substr(line.rfind(", ") + 2);
      lines += line + ";";
    }
    out.push_back(lines);
  }
  return out;
}

// What a disc holds beside the game: enough that two 300,000-byte files fit
// on one disc and three do not.
const DiscRoom kRoom{1200000, 400000, 400000};

// The folder numbers run through the whole layout, not through one option's list, so a list skips
// the numbers it does not use: in the second case the first option copies 0001, 0002 and 0004, the
// second 0001, 0003 and 0004.
TEST(DiscLayout, ListsCopyEveryFolderParentsFirstAndAskForEachDiscTheyNeed) {
  struct Case {
    const char* name;
    std::vector<std::string> tree;
    std::vector<std::vector<std::string>> includes;
    std::vector<std::string> lists;
  } cases[] = {
      {"a nested tree and an empty folder, one disc",
       {"game.exe=10", "a/", "a/f=100", "a/b/", "a/b/g=100", "e/"},
       {{"."}},
       {"\"game\\0001\" -> \"\";\"game\\0002\" -> \"a\";\"game\\0003\" -> \"a\\b\";\"game\\0004\" -> \"e\";"}},
      {"a folder of files only its subfolder's option lacks gets an empty one for it",
       {"game.exe=10", "a/", "a/f=100", "a/b/", "a/b/g=100"},
       {{"."}, {"game.exe", "a/b/g"}},
       {"\"game\\0001\" -> \"\";\"game\\0002\" -> \"a\";\"game\\0004\" -> \"a\\b\";",
        "\"game\\0001\" -> \"\";\"game\\0003\" -> \"a\";\"game\\0004\" -> \"a\\b\";"}},
      {"a folder too big for a disc goes on two into one destination",
       {"game.exe=10", "m/", "m/1=300000", "m/2=300000", "m/3=300000", "z/", "z/x=10"},
       {{"."}, {"game.exe", "z"}},
       {"\"game\\0001\" -> \"\";\"game\\0002\" -> \"m\";change \"disc2.id\";\"game\\0003\" -> \"m\";"
        "\"game\\0004\" -> \"z\";",
        "\"game\\0001\" -> \"\";change \"disc2.id\";\"game\\0004\" -> \"z\";"}},
      {"a folder that would fit a disc of its own is split where the disc fills: no disc is wasted",
       {"game.exe=10", "a/", "a/1=300000", "b/", "b/1=300000", "b/2=300000"},
       {{"."}},
       {"\"game\\0001\" -> \"\";\"game\\0002\" -> \"a\";\"game\\0003\" -> \"b\";change \"disc2.id\";"
        "\"game\\0004\" -> \"b\";"}},
      {"an empty folder behind the first disc's end is made from disc 1",
       {"game.exe=10", "m/", "m/1=300000", "m/2=300000", "m/3=300000", "z/"},
       {{"."}, {"game.exe", "z"}},
       {"\"game\\0001\" -> \"\";\"game\\0002\" -> \"m\";\"game\\0003\" -> \"z\";change \"disc2.id\";"
        "\"game\\0004\" -> \"m\";",
        "\"game\\0001\" -> \"\";\"game\\0003\" -> \"z\";"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameTree tree = Tree(c.tree);
    DiscDescription d = Options(c.includes);
    DiscLayout layout;
    std::string error;
    ASSERT_TRUE(LayOutDiscs(tree, d, kRoom, &layout, &error)) << error;
    EXPECT_EQ(Statements(tree, d, layout), c.lists);
    // No disc holds more than its room.
    std::vector<long long> used(layout.discs + 1, kRoom.laterFixed);
    // Discs count from 1, so entry 0 is never checked. Disc 1 starts with its own fixed size, the
    // others with laterFixed.
    used[1] = kRoom.firstFixed;
    for (const DiscPiece& piece : layout.pieces) {
      // Each piece costs a folder even when it has no files, and a folder split over two discs
      // pays on both. The numbers in piece.files index the files of the piece's source folder.
      used[piece.disc] += DiscSpace::OfFolder();
      for (int f : piece.files) used[piece.disc] += DiscSpace::OfFile(tree.folders[piece.folder].files[f].bytes);
    }
    for (int n = 1; n <= layout.discs; ++n) EXPECT_LE(used[n], kRoom.capacity) << "disc " << n;
  }
}

// Three folders of 6 MB on media of 10 MB: two discs, the second folder
// split between them (whole folders would take three).
TEST(DiscLayout, FoldersSplitAtTheBoundaryTakeTheLeastDiscs) {
  // Disc 1 has 9600000 bytes free, enough for game.exe, a and b/1 (9000010); disc 2 has 9900000,
  // enough for b/2 and c (9000000).
  GameTree tree = Tree({"game.exe=10", "a/", "a/1=3000000", "a/2=3000000", "b/", "b/1=3000000", "b/2=3000000", "c/",
                        "c/1=3000000", "c/2=3000000"});
  DiscDescription d = Options({{"."}});
  DiscLayout layout;
  std::string error;
  ASSERT_TRUE(LayOutDiscs(tree, d, DiscRoom{10000000, 400000, 100000}, &layout, &error)) << error;
  EXPECT_EQ(layout.discs, 2);
}

TEST(DiscLayout, SizeWordsAreWholeMegabytesRoundedUp) {
  GameTree tree = Tree({"game.exe=1048576", "a/", "a/f=1"});
  DiscDescription d = Options({{"."}, {"game.exe"}});
  DiscLayout layout;
  std::string error;
  ASSERT_TRUE(LayOutDiscs(tree, d, DiscRoom{100000000, 1000000, 1000000}, &layout, &error)) << error;
  std::vector<std::string> lists = FileListTexts(tree, d, layout);
  // The first option holds 1048576 + 1 bytes, one byte over a megabyte, and so says 2; the second
  // holds exactly 1048576 and says 1.
  EXPECT_EQ(lists[0].substr(0, lists[0].find("\r\n")), "\"o\", 2, \"game.exe\"");
  EXPECT_EQ(lists[1].substr(0, lists[1].find("\r\n")), "\"o\", 1, \"game.exe\"");
}

// The sizes 792576 and 792577 sit on both sides of the limit, so a change of one byte in what a
// file or folder costs shows up here.
TEST(DiscLayout, WhatCannotBeLaidOutIsNamed) {
  struct Case {
    std::vector<std::string> tree;
    std::vector<std::string> include;
    const char* says;
  } cases[] = {
      {{"game.exe=10", "m/", "m/big=900000"}, {"."}, "\"m/big\" (900000 bytes) is larger than one disc holds: a disc of 1200000 bytes takes files of at "
       "most 792576 bytes"},
      {{"game.exe=10", "m/", "m/big=792577"}, {"."}, "(792577 bytes) is larger than one disc holds"},
      {{"game.exe=10"}, {"missing"}, "option 0 includes \"missing\", which is not in the game folder"},
  };
  // The largest file the message names is taken.
  DiscLayout fits;
  std::string error;
  EXPECT_TRUE(LayOutDiscs(Tree({"game.exe=10", "m/", "m/big=792576"}), Options({{"."}}), kRoom, &fits, &error))
      << error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    GameTree tree = Tree(c.tree);
    DiscLayout layout;
    std::string error;
    EXPECT_FALSE(LayOutDiscs(tree, Options({c.include}), kRoom, &layout, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
