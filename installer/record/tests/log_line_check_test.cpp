/*
 * Holds tables of paths for the checks that decide what a log line may name and what the uninstall
 * may touch. They build on each other: first the form of a path, then whether one path lies inside
 * another, and last IsRemovablePath, which measures a path against the game folder and the
 * Start-menu folders. No platform is set up here, so the checks work on the text alone and do not
 * need the paths to exist.
 */
#include <gtest/gtest.h>

#include "log_line_check.h"

namespace {

TEST(LogLineCheck, AbsoluteLocalPaths) {
  const struct {
    const char* path;
    int absolute;
    // 1 only for an absolute path that also ends in a separator. "C:\ゲーム\ソ" is a path but no
    // folder: its last byte is 0x5C, yet that byte is the second half of ソ.
    int folder;  // IsAbsoluteLocalFolder
  } cases[] = {
      {"C:\\Games\\Sample\\game.exe", 1, 0},
      {"c:\\games\\sample\\", 1, 1},
      {"C:\\Games\\Sample", 1, 0},
      {"C:\\", 0, 0},  // a drive root is no installation
      {"C:", 0, 0},
      {"C:Games\\x", 0, 0},
      {"\\Games\\x", 0, 0},
      {"\\\\server\\share\\x", 0, 0},
      {"Games\\x", 0, 0},
      {"instlog.txt", 0, 0},
      {"", 0, 0},
      {"1:\\Games\\x", 0, 0},
      {"C:\\Games\\..\\Windows\\x", 0, 0},
      {"C:\\Games\\Sample\\..", 0, 0},
      {"C:\\Games\\.\\Sample\\x", 0, 0},
      {"C:\\Games\\...\\x", 0, 0},  // only dots: Windows drops them
      {"C:\\Games\\. .\\x", 0, 0},
      {"C:\\Games\\ \\x", 0, 0},
      {"C:\\Games\\.hidden\\x..y", 1, 0},
      {"C:\\Games\\\\Sample\\x", 0, 0},  // an empty part
      {"C:\\Games\\Sample\\\\", 0, 0},
      {"C:\\Games\\*.*", 0, 0},
      {"C:\\Games\\a?b", 0, 0},
      {"C:\\Games\\a<b", 0, 0},
      {"C:\\Games\\a>b", 0, 0},
      {"C:\\Games\\a\"b", 0, 0},
      {"C:\\Games\\a|b", 0, 0},
      {"C:\\Games\\a/../../x", 0, 0},  // Windows reads the slash as a separator
      {"C:\\Games\\x:stream", 0, 0},
      {"C:\\Games\\a\tb", 0, 0},
      // Trail bytes 0x5C and 0x7C are no separator and no wildcard.
      {"C:\\ソフト\\表示.txt", 1, 0},
      {"C:\\ゲーム\\ソ\\", 1, 1},
      {"C:\\ゲーム\\ソ", 1, 0},
      {"C:\\ポ\\x", 1, 0},
      {"C:\\能\\..\\x", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAbsoluteLocalPath(c.path), c.absolute) << c.path;
    EXPECT_EQ(IsAbsoluteLocalFolder(c.path), c.folder) << c.path;
  }
}

TEST(LogLineCheck, InsideComparesWholePartsWithoutCase) {
  // The folder may be given with or without its last separator, and it counts as inside itself. A
  // plain prefix test would not do: "C:\Games\Sample2\x" begins with "C:\Games\Sample", but the
  // part goes on with a 2, so the answer is 0. Paths that are not sound absolute ones are inside
  // nothing, even where the text matches, and a drive root contains nothing.
  const struct {
    const char* path;
    const char* folder;
    int inside;
  } cases[] = {
      {"C:\\Games\\Sample\\x", "C:\\Games\\Sample\\", 1},
      {"C:\\Games\\Sample\\data\\x", "C:\\Games\\Sample\\", 1},
      {"C:\\Games\\Sample\\", "C:\\Games\\Sample\\", 1},
      {"C:\\Games\\Sample", "C:\\Games\\Sample\\", 1},
      {"C:\\Games\\Sample\\x", "C:\\Games\\Sample", 1},
      {"c:\\GAMES\\sample\\X", "C:\\Games\\Sample\\", 1},
      {"C:\\Games\\Sample2\\x", "C:\\Games\\Sample\\", 0},
      {"C:\\Games\\Sample2\\x", "C:\\Games\\Sample", 0},
      {"C:\\Games\\Samp", "C:\\Games\\Sample\\", 0},
      {"C:\\Games\\x", "C:\\Games\\Sample\\", 0},
      {"D:\\Games\\Sample\\x", "C:\\Games\\Sample\\", 0},
      {"Z:\\etc\\passwd", "C:\\Games\\Sample\\", 0},
      {"C:\\Games\\Sample\\..\\x", "C:\\Games\\Sample\\", 0},
      {"Games\\Sample\\x", "Games\\Sample\\", 0},
      {"C:\\x", "C:\\", 0},
      // ソ ends in 0x5C: a folder named so ends in no separator.
      {"C:\\ソフト\\x", "C:\\ソ", 0},
      {"C:\\ソ\\x", "C:\\ソ", 1},
      {"C:\\ソ\\x", "C:\\ソ\\", 1},
      {"C:\\表示\\x", "C:\\表", 0},
      // ア and ヂ differ only in a trail byte of 'A' and 'a': not folded.
      {"C:\\ヂ\\x", "C:\\ア\\", 0},
      {"C:\\ア\\x", "C:\\ア\\", 1},
      {"C:\\Ａ\\x", "C:\\ａ\\", 0},
  };
  // Only ASCII letters are compared without case. Full-width Ａ and ａ are different folders here,
  // as the last row shows.
  for (const auto& c : cases) EXPECT_EQ(IsPathInside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

TEST(LogLineCheck, CopyDestinations) {
  // A subfolder is relative, so the rules turn round: a drive letter or a leading separator is
  // refused, as are a trailing or doubled separator and parts made only of dots. Empty text is
  // accepted.
  const struct {
    const char* subfolder;
    int sound;
  } cases[] = {
      {"", 1},          {"movie", 1},   {"a\\b", 1},     {"ソ\\表", 1},   {"..", 0},      {".", 0},
      {"a\\..\\b", 0},  {"..\\x", 0},   {"a\\.", 0},     {"C:\\x", 0},    {"C:x", 0},     {"\\x", 0},
      {"\\\\srv\\x", 0}, {"a\\", 0},    {"a\\\\b", 0},   {"*", 0},        {"a/..", 0},    {"...", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSoundSubfolder(c.subfolder), c.sound) << c.subfolder;
}

TEST(LogLineCheck, TheUninstallActsInTheGameFolderAndItsStartMenuFolders) {
  // The game folder and the game's own Start-menu folder are removable with all they hold. The
  // third, the maker's folder, is removable only itself, because other games of the maker may keep
  // shortcuts in it.
  const RemovalBounds bounds = {"C:\\Games\\Sample\\", "C:\\Menu\\Programs\\Maker\\Game",
                                "C:\\Menu\\Programs\\Maker"};
  // Empty menu folders must match nothing. Taken as a prefix, empty text would match every path
  // and open the whole disk to the uninstall.
  const RemovalBounds noMenu = {"C:\\Games\\Sample\\", "", ""};
  const struct {
    const char* path;
    int removable;
    int withoutMenu;
  } cases[] = {
      {"C:\\Games\\Sample\\game.exe", 1, 1},
      {"C:\\Games\\Sample\\data\\", 1, 1},
      {"C:\\Menu\\Programs\\Maker\\Game", 1, 0},
      {"C:\\Menu\\Programs\\Maker\\Game\\Game.lnk", 1, 0},
      {"C:\\menu\\programs\\maker\\game\\説明書.lnk", 1, 0},
      {"C:\\Menu\\Programs\\Maker", 1, 0},
      {"C:\\Menu\\Programs\\Maker\\", 1, 0},
      {"C:\\Menu\\Programs\\Maker\\Other\\Other.lnk", 0, 0},  // another game of the maker
      {"C:\\Menu\\Programs\\Maker\\Other", 0, 0},
      {"C:\\Menu\\Programs", 0, 0},
      {"C:\\Menu\\Programs\\Maker\\Game\\..\\..\\x.lnk", 0, 0},
      {"C:\\Users\\me\\Documents\\letter.doc", 0, 0},
      {"C:\\Games\\Sample2\\x", 0, 0},
      {"game.exe", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRemovablePath(c.path, bounds), c.removable) << c.path;
    EXPECT_EQ(IsRemovablePath(c.path, noMenu), c.withoutMenu) << c.path;
  }
}

}  // namespace
