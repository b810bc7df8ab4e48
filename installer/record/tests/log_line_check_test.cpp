/*
 * Feeds tables of path strings to the checks that decide which paths a log line may name, and
 * compares each answer with the 0 or 1 stored beside it. The calls take plain strings, or a
 * RemovalBounds for removal, and no fake platform is set up, so a row depends on nothing outside
 * itself. The tables go from the shape of one path, through containment in a folder, to the
 * Start-menu rules. Several rows hold Shift-JIS characters whose second byte equals a backslash,
 * so the checks have to step by characters, not bytes.
 */
#include <gtest/gtest.h>

#include "log_line_check.h"

namespace {

// A folder is a path that passes and also ends in a separator: "C:\Games\Sample\" gives 1 and 1,
// the same text without the last backslash gives 1 and 0. "C:\ゲーム\ソ" gives 1 and 0 as well,
// although its last byte is 0x5C, because that byte is the second half of ソ.
TEST(LogLineCheck, AbsoluteLocalPaths) {
  const struct {
    const char* path;
    int absolute;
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

// Sample2 is not inside Sample although the bytes begin alike, and the folder itself counts as
// inside with or without its last separator. Both sides must be sound: "C:\x" in "C:\" gives 0
// because a drive root is no folder here, and a relative path is not inside even a matching
// relative folder.
TEST(LogLineCheck, InsideComparesWholePartsWithoutCase) {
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
  for (const auto& c : cases) EXPECT_EQ(IsPathInside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

// The empty text is sound, but a trailing separator is not, the reverse of what
// IsAbsoluteLocalFolder asks. "ソ\表" passes although 表 also ends in byte 0x5C, which a byte-wise
// check would take for a trailing separator.
TEST(LogLineCheck, CopyDestinations) {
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

// The bounds are unequal: what lies below the game folder or the game's own menu folder may go,
// but of the maker's folder only the folder itself, because other games of the maker keep their
// shortcuts there.
TEST(LogLineCheck, TheUninstallActsInTheGameFolderAndItsStartMenuFolders) {
  const RemovalBounds bounds = {"C:\\Games\\Sample\\", "C:\\Menu\\Programs\\Maker\\Game",
                                "C:\\Menu\\Programs\\Maker"};
  // Empty menu bounds must admit nothing. The five menu rows that give 1 with full bounds give 0
  // here, and the empty path in the last row does not match the empty bounds.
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

// The pair holds when the maker's folder ends in the maker's name, the game's folder is that
// folder, a backslash and the caption as raw text, and a Programs folder lies above. "A\B" is thus
// one caption, and an empty maker gives "C:\P\" with "C:\P\\Game".
TEST(LogLineCheck, StartMenuFoldersAsTheCompletionNamesThem) {
  const struct {
    const char* game;
    const char* maker;
    const char* makerName;
    const char* captionName;
    int pair;
  } cases[] = {
      {"C:\\P\\Maker\\Game", "C:\\P\\Maker", "Maker", "Game", 1},
      {"\\\\srv\\share\\P\\Maker\\Game", "\\\\srv\\share\\P\\Maker", "Maker", "Game", 1},
      {"C:\\P\\Maker\\A/B", "C:\\P\\Maker", "Maker", "A/B", 1},
      {"C:\\P\\Maker\\A:B", "C:\\P\\Maker", "Maker", "A:B", 1},
      {"C:\\P\\Maker\\A\\B", "C:\\P\\Maker", "Maker", "A\\B", 1},
      {"C:\\P\\\\Game", "C:\\P\\", "", "Game", 1},
      {"C:\\P\\ソ\\表", "C:\\P\\ソ", "ソ", "表", 1},
      {"C:\\P\\Maker\\Game", "C:\\P\\Maker", "Maker", "Other", 0},
      {"C:\\P\\Maker\\Game", "C:\\P\\Maker", "Other", "Game", 0},
      {"C:\\P\\Maker", "C:\\P\\Maker\\Game", "Maker", "Game", 0},
      {"C:\\Maker\\Game", "C:\\Maker", "Maker", "Game", 0},  // no Programs folder above
      {"P\\Maker\\Game", "P\\Maker", "Maker", "Game", 0},
      {"\\\\srv\\Maker\\Game", "\\\\srv\\Maker", "Maker", "Game", 0},  // a server without a share
      {"C:\\..\\Maker\\Game", "C:\\..\\Maker", "Maker", "Game", 0},
      // The separator before the maker is the trail byte of ソ (0x83 0x5C).
      {"C:\\P\\\x83\\Game", "C:\\P\\\x83", "", "Game", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsStartMenuPair(c.game, c.maker, c.makerName, c.captionName), c.pair) << c.game << " / " << c.maker;
}

// The extension is compared without case, and the folder itself is no shortcut. A slash in a name
// is accepted, as in "a/b.lnk", but "a/../../x.lnk" is refused, since Windows reads the slash as a
// separator and the dots would climb out.
TEST(LogLineCheck, ShortcutsInTheGamesStartMenuFolder) {
  const char menu[] = "C:\\P\\Maker\\Game";
  const struct {
    const char* path;
    int shortcut;
  } cases[] = {
      {"C:\\P\\Maker\\Game\\Game.lnk", 1},
      {"C:\\P\\Maker\\Game\\説明書.LNK", 1},
      {"C:\\P\\Maker\\Game\\sub\\x.lnk", 1},
      {"C:\\P\\Maker\\Game\\a/b.lnk", 1},
      {"C:\\P\\Maker\\Game\\Game.exe", 0},
      {"C:\\P\\Maker\\Game\\.lnk", 1},
      {"C:\\P\\Maker\\Game\\..\\x.lnk", 0},
      {"C:\\P\\Maker\\Game\\a/../../x.lnk", 0},
      {"C:\\P\\Maker\\Game\\\\x.lnk", 0},
      {"C:\\P\\Maker\\Game2\\x.lnk", 0},
      {"C:\\P\\Maker\\x.lnk", 0},
      {"C:\\P\\Maker\\Game", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsShortcutIn(c.path, menu), c.shortcut) << c.path;
  // These hold a character that Windows refuses in a name, so no such file can exist there. The
  // colon counts only past the drive's own, or "C:" itself would match.
  for (const char* nothing : {"C:\\P\\A:B\\x.lnk", "C:\\P\\Who?\\x.lnk", "C:\\P\\a|b", "C:\\P\\a\"b"})
    EXPECT_TRUE(NamesNothing(nothing)) << nothing;
  for (const char* something : {"C:\\P\\A/B\\x.lnk", "\\\\srv\\share\\x", "C:\\P\\表\\x"})
    EXPECT_FALSE(NamesNothing(something)) << something;
}

}  // namespace
