/*
 * Builds discs in memory as maps from path to bytes, together with the table of faults and what
 * the checker must say about each. CleanDisc gives the starting map, a row of BrokenDiscs holds
 * just the changes against it, and Apply joins the two into a broken disc. The helpers at the top
 * write control files and changes in one short call. Expected lines, columns and byte counts in
 * the table follow from the exact texts here, so an edit to CleanDisc, kHeader or kCopy can make
 * rows wrong that do not mention it.
 */
#include "broken_discs.h"

#include <fstream>
#include <iterator>

namespace {

// Writes v low byte first, the order bitmap headers use, and drops whatever does not fit in the
// given bytes. Le(196662, 4), which is 0x30036, gives 36 00 03 00. Ask for at most 4 bytes:
// shifting a 32-bit unsigned by 32 or more is undefined.
std::string Le(unsigned v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += (char)(v >> (8 * i));
  return s;
}

std::string InstallTxt(const std::string& caption, const std::string& maker, const std::string& title,
                       const std::string& bland) {
  return "caption \"" + caption + "\"\nmaker \"" + maker + "\"\ntitle \"" + title + "\"\nbland \"" + bland + "\"\n";
}

const char kHeader[] = "\"標準\", 1, \"game.exe\"\n";
// The empty destination is the installation folder itself, so data/readme.txt arrives as
// C:\Program Files\Brand\Test\readme.txt.
const char kCopy[] = "\"data\" -> \"\"\n";

// Adds the file or replaces all of its bytes; Apply makes no difference between the two.
DiscChange Put(const std::string& path, const std::string& bytes) { return DiscChange{path, bytes, false}; }
DiscChange Remove(const std::string& path) { return DiscChange{path, "", true}; }
DiscChange List(const std::string& statements) { return Put("filelist0.txt", kHeader + statements); }

}  // namespace

std::string Bitmap(int width, int height) {
  // Bitmap rows are padded to a multiple of 4 bytes. A width of 100 needs 300 bytes and stays at
  // 300; a width of 101 needs 303 and becomes 304.
  int stride = (width * 3 + 3) / 4 * 4;
  unsigned pixels = (unsigned)(stride * height);
  // The file header takes 14 bytes and the info header 40, so the pixels begin at 54, and the size
  // field is 54 plus the pixel bytes: 196662 for 256 x 256.
  std::string bmp = "BM" + Le(54 + pixels, 4) + Le(0, 4) + Le(54, 4);
  // A positive height means the bottom row comes first. After it come one plane, 24 bits per pixel
  // and compression 0. The compression field begins at offset 30, the byte one row of the table
  // overwrites with 1 to claim RLE8, so the order and widths of these fields must stay as they
  // are.
  bmp += Le(40, 4) + Le(width, 4) + Le(height, 4) + Le(1, 2) + Le(24, 2) + Le(0, 4) + Le(pixels, 4) +
         Le(2835, 4) + Le(2835, 4) + Le(0, 4) + Le(0, 4);
  // Blue, green and red all get 0x80, which makes grey; any padding bytes get the same value.
  return bmp + std::string(pixels, '\x80');
}

// The table's numbers rest on these contents. data holds 2 bytes of game.exe and 9 of readme.txt,
// so the row that adds a file of 2097152 bytes expects a copy of 2097163. Brand and Test make the
// default folder C:\Program Files\Brand\Test\, 28 bytes long; with 240 more and a closing
// backslash that is the 269 of the row with the long destination. There is no second disc here:
// rows that need one add "disc2/" paths.
DiscFiles CleanDisc() {
  return DiscFiles{
      {"install.txt", InstallTxt("テスト", "メーカー", "Test", "Brand")},
      {"comment.txt", "notes\r\n"},
      {"filelist0.txt", std::string(kHeader) + kCopy},
      {"installer.bmp", Bitmap(256, 256)},
      {"installer.exe", "MZ"},
      {"data/game.exe", "MZ"},
      {"data/readme.txt", "read me\r\n"},
  };
}

// Reads a fixed list of names and does not scan the folder, so a file added to the sample has to
// be added to kFiles as well.
DiscFiles SampleDisc(const std::string& sampleFolder) {
  static const char* const kFiles[] = {"install.txt", "comment.txt", "filelist0.txt", "filelist1.txt", "installer.bmp",
                                       "game/scenario.txt", "game/scene.txt", "game/voice.dat", "disc2/disc2.id",
                                       "disc2/movie/opening.dat"};
  DiscFiles files;
  for (const char* f : kFiles) {
    std::string path = f;
    // Files of the first disc lie under disc1/ in the sample folder but have no prefix in the map,
    // while the second disc keeps its prefix in both. So game/scene.txt is read from
    // disc1/game/scene.txt, and disc2/disc2.id from disc2/disc2.id.
    std::string from = sampleFolder + (path.compare(0, 6, "disc2/") == 0 ? "/" : "/disc1/") + path;
    // Binary mode keeps line ends and code page 932 bytes as they are on disk. A file that cannot
    // be opened reads as no bytes and still gets its entry, so a wrong sampleFolder shows up as
    // empty files, not as missing ones.
    std::ifstream in(from.c_str(), std::ios::binary);
    files[path] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Both programs get their bytes here and are not in kFiles, so the sample folder need not hold
  // them.
  files["installer.exe"] = "MZ";
  files["game/asagi.exe"] = "MZ game";
  return files;
}

// Takes the files by value, so the caller's disc stays as it was and can serve for the next row.
// Changes go in order: a later one for the same path wins, and removing a path that is not there
// does nothing. Paths compare byte for byte, so data/README.TXT joins data/readme.txt instead of
// replacing it, which the row on names differing in case needs.
DiscFiles Apply(DiscFiles files, const std::vector<DiscChange>& changes) {
  for (const DiscChange& c : changes) {
    if (c.remove)
      files.erase(c.path);
    else
      files[c.path] = c.bytes;
  }
  return files;
}

// Builds the table anew on each call. The const char* fields point at string literals and so
// outlive the call; text put together from the local strings below may go just into message or the
// changes, which own their bytes. A c_str() of a local in another field would dangle.
std::vector<BrokenDisc> BrokenDiscs() {
  // Lengths picked to land just past a limit. 259 bytes still fit the caption's field, so x259
  // fails at the 258 of the log line instead, and x259 + "x" fails at the field itself. b120 and
  // t115 give a log path of 17 + 120 + 1 + 115 + 12 = 265 bytes, 6 over the limit of 259.
  const std::string x259(259, 'x'), b120(120, 'b'), t115(115, 't');
  const std::string change = "change \"Disc 2\", \"disc2.id\"\n";
  // Line and column 0 mean a diagnostic for the file as a whole. Warning rows have 0 errors and
  // are not fatal; fatal rows have a message. One fault can cost 2 errors, as the missing source
  // folder does. Lengths count code page 932 bytes: the long shortcut path is 70 + 8 + 1 + 6 + 1 +
  // 200 + 4 = 290, with 2 bytes for each kana. A \x escape takes in every hex digit after it, so
  // split the literal when the next character is one.
  return {
      // install.txt and the main dialog
      {"install.txt missing", {Remove("install.txt")}, "error", "install.txt", 0, 0,
       "install.txtが開けませんでした。", "not in the installer's folder", 1, true},
      {"no caption", {Put("install.txt", "maker \"m\"\ntitle \"t\"\nbland \"b\"\n")}, "error", "install.txt", 0, 0,
       "caption文が見つかりません。", "no caption statement", 1, true},
      {"no maker", {Put("install.txt", "caption \"c\"\ntitle \"t\"\nbland \"b\"\n")}, "error", "install.txt", 0, 0,
       "maker文が見つかりません。", "no maker statement", 1, true},
      {"no title", {Put("install.txt", "caption \"c\"\nmaker \"m\"\nbland \"b\"\n")}, "error", "install.txt", 0, 0,
       "title文もしくはbland文が見つかりません。", "has no title statement", 1, true},
      {"no bland", {Put("install.txt", "caption \"c\"\nmaker \"m\"\ntitle \"t\"\n")}, "error", "install.txt", 0, 0,
       "title文もしくはbland文が見つかりません。", "has no bland statement", 1, true},
      {"value not quoted", {Put("install.txt", "maker \"m\"\ncaption テスト\ntitle \"t\"\nbland \"b\"\n")}, "error",
       "install.txt", 2, 9, "文字列が来るべきところに文字列が来ませんでした。", "double-quoted string", 1, true},
      {"value not closed", {Put("install.txt", "caption \"c\"\nmaker \"メーカー\ntitle \"t\"\nbland \"b\"\n")},
       "error", "install.txt", 2, 7, "文字列が２行に渡るか途中で終わっています。", "not closed on its line", 1, true},
      {"value over 259 bytes", {Put("install.txt", InstallTxt(x259 + "x", "m", "t", "b"))}, "error", "install.txt",
       1, 9, "caption文の文字列が長すぎます。", "longer than its field", 1, true},
      {"caption over its log line", {Put("install.txt", InstallTxt(x259, "m", "t", "b"))}, "error", "install.txt",
       0, 0, "caption文の文字列が長すぎます。", "it is 259 bytes, 1 more than the 258", 2, true},
      {"record key too long", {Put("install.txt", InstallTxt("c", "m", std::string(50, 't'), std::string(200, 'b')))},
       "error", "install.txt", 0, 0, "bland文とtitle文の文字列が合わせて長すぎます。",
       "it is 260 bytes, 2 more than the 258", 2, true},
      {"record key over its log line", {Put("install.txt", InstallTxt("c", "m", std::string(50, 't'), std::string(199, 'b')))},
       "error", "install.txt", 0, 0, "bland文とtitle文の文字列が合わせて長すぎます。",
       "it is 259 bytes, 1 more than the 258", 2, true},
      {"default destination too long", {Put("install.txt", InstallTxt("c", "m", t115, b120))}, "error",
       "install.txt", 0, 0, "パス\"C:\\Program Files\\" + b120 + "\\" + t115 + "\\instlog.txt\"が長すぎます。",
       "it is 265 bytes, 6 more than the 259", 1, false},
      {"title that is no folder name", {Put("install.txt", InstallTxt("c", "m", "a/b", "b"))}, "error", "install.txt",
       0, 0, "インストール先は絶対パスで指定してください。", "no folder an uninstall would accept", 1, false},
      {"Start-menu folder too long", {Put("install.txt", InstallTxt(std::string(100, 'c'), std::string(100, 'm'), "t", "b"))},
       "error", "install.txt", 0, 0,
       "スタートメニューのフォルダ\"C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\" +
           std::string(100, 'm') + "\\" + std::string(100, 'c') +
           "\"のパスが長すぎるため、ショートカットを作成しませんでした。",
       "it is 271 bytes, 13 more than the 258", 1, false},

      {"caption with a slash", {Put("install.txt", InstallTxt("A/B", "m", "t", "b"))}, "error", "install.txt", 0, 0,
       "install.txtのcaptionの値は、スタートメニューのフォルダ名に使えません（空、\\ / : * ? \" < > | や制御文字を含む、"
       "\"..\"、CONなどの装置名、末尾が.か空白）。",
       "The caption of install.txt cannot name one Start-menu folder", 1, true},
      {"empty maker", {Put("install.txt", InstallTxt("c", "", "t", "b"))}, "error", "install.txt", 0, 0,
       "install.txtのmakerの値は、スタートメニューのフォルダ名に使えません（空、\\ / : * ? \" < > | や制御文字を含む、"
       "\"..\"、CONなどの装置名、末尾が.か空白）。",
       "The maker of install.txt cannot name one Start-menu folder", 1, true},

      {"bland ending in a lone lead byte", {Put("install.txt", InstallTxt("c", "m", "t", "b\x82"))}, "error",
       "install.txt", 0, 0,
       "install.txtのblandの値は、レジストリのキー名に使えません（空、先頭か末尾が\\、\\が二つ続く、制御文字を含む、"
       "２バイト文字の１バイト目だけの文字がある）。",
       "The bland of install.txt cannot name a registry key", 2, true},  // and the bytes 82 22 are no character
      {"title beginning with a backslash", {Put("install.txt", InstallTxt("c", "m", "\\t", "b"))}, "error",
       "install.txt", 0, 0,
       "install.txtのtitleの値は、レジストリのキー名に使えません（空、先頭か末尾が\\、\\が二つ続く、制御文字を含む、"
       "２バイト文字の１バイト目だけの文字がある）。",
       "The title of install.txt cannot name a registry key", 1, true},

      // the file lists
      {"no filelist0.txt", {Remove("filelist0.txt")}, "error", "filelist0.txt", 0, 0, "filelist0.txtがありません。",
       "not in the installer's folder", 1, true},
      {"header without its comma", {Put("filelist0.txt", std::string("\"標準\" 1, \"game.exe\"\n") + kCopy)}, "error",
       "filelist0.txt", 1, 6, "コンマが来るべきところにコンマがありません", "A comma must stand here", 1, true},
      {"copy without its arrow", {List("\"data\" \"\"\n")}, "error", "filelist0.txt", 2, 8,
       "->が来るべきところに->がありません", "arrow", 2, true},
      {"source folder missing", {List("\"nodata\" -> \"\"\n")}, "error", "filelist0.txt", 2, 1,
       "コピー元フォルダ\"D:\\nodata\\\"にアクセス出来ません。", "not on the disc in the drive", 2, true},
      {"subfolder in the source", {Put("data/sub/x.txt", "x")}, "error", "filelist0.txt", 2, 1,
       "コピー元フォルダにサブフォルダがあります。サブフォルダのコピーはサポートしていません。",
       "D:\\data\\ holds the subfolder sub,", 2, true},
      {"two subfolders in the source", {Put("data/sub/x.txt", "x"), Put("data/sub2/y.txt", "y")}, "error",
       "filelist0.txt", 2, 1, "コピー元フォルダにサブフォルダがあります。サブフォルダのコピーはサポートしていません。",
       "holds the subfolders sub", 2, true},
      {"six shortcuts",
       {List(std::string(kCopy) + "shortcut \"a\", \"readme.txt\"\nshortcut \"b\", \"readme.txt\"\n"
             "shortcut \"c\", \"readme.txt\"\nshortcut \"d\", \"readme.txt\"\nshortcut \"e\", \"readme.txt\"\n"
             "shortcut \"f\", \"readme.txt\"\n")},
       "error", "filelist0.txt", 8, 1, "ショートカットは５つまでしか作れません。", "at most five", 1, true},
      {"shortcut name with a wildcard", {List(std::string(kCopy) + "shortcut \"a?b\", \"readme.txt\"\n")}, "error",
       "filelist0.txt", 3, 1, "ファイルリストにエラーがあります。", "a shortcut's name must be a plain name", 1, true},
      {"shortcut name with a folder above", {List(std::string(kCopy) + "shortcut \"..\\x\", \"readme.txt\"\n")},
       "error", "filelist0.txt", 3, 1, "ファイルリストにエラーがあります。", "a shortcut's name must be a plain name", 1,
       true},
      {"destination with ..", {List(std::string(kCopy) + "\"data\" -> \"..\\x\"\n")}, "error", "filelist0.txt", 3, 1,
       "コピー先フォルダ\"..\\x\"はインストール先の外を指しています。", "is not a folder below the installation folder", 1,
       true},
      {"destination with .", {List(std::string(kCopy) + "\"data\" -> \"a\\.\\b\"\n")}, "error", "filelist0.txt", 3, 1,
       "コピー先フォルダ\"a\\.\\b\"はインストール先の外を指しています。", "is not a folder below the installation folder", 1,
       true},
      {"destination with a drive", {List(std::string(kCopy) + "\"data\" -> \"C:\\x\"\n")}, "error", "filelist0.txt", 3,
       1, "コピー先フォルダ\"C:\\x\"はインストール先の外を指しています。", "is not a folder below the installation folder",
       1, true},
      {"destination with a leading backslash", {List(std::string(kCopy) + "\"data\" -> \"\\x\"\n")}, "error",
       "filelist0.txt", 3, 1, "コピー先フォルダ\"\\x\"はインストール先の外を指しています。",
       "is not a folder below the installation folder", 1, true},
      {"title picture compressed", {Put("installer.bmp", Bitmap(256, 256).replace(30, 1, "\x01"))}, "warning",
       "installer.bmp", 0, 0, "", "(its pixels are RLE8-compressed, which the reader does not take", 0, false},
      {"title picture a renamed PNG", {Put("installer.bmp", std::string("\x89PNG\r\n\x1a\n") + std::string(80, '\0'))},
       "warning", "installer.bmp", 0, 0, "", "(it is a PNG picture, not a Windows bitmap", 0, false},
      {"a name Windows reads back as another", {Put("data/minus\xE2\x88\x92sign.txt", "x")}, "error", "filelist0.txt",
       2, 1, "", "its character U+2212 \"\xE2\x88\x92\" (character 6) is not in code page 932 as Windows reads it back",
       1, false},
      {"disc file named as the install log", {Put("data/INSTLOG.TXT", "planted")}, "error", "filelist0.txt", 2, 1,
       "ファイル\"D:\\data\\INSTLOG.TXT\"はインストールログと同じ名前のため、インストール先にコピーできません。",
       "would be copied onto the install log", 2, true},
      {"disc file named as the log's temporary file", {Put("data/instlog.new", "planted")}, "error", "filelist0.txt", 2,
       1, "ファイル\"D:\\data\\instlog.new\"はインストールログと同じ名前のため、インストール先にコピーできません。",
       "would be copied onto the install log", 2, true},
      {"misspelt shortcut", {List(std::string(kCopy) + "shortcat \"a\", \"readme.txt\"\n")}, "error", "filelist0.txt",
       3, 1, "ファイルリストにエラーがあります。", "must be a shortcut or change", 1, true},
      {"change without its copy", {List(std::string(kCopy) + change), Put("disc2/disc2.id", "2")}, "error",
       "filelist0.txt", 4, 1, "文字列が来るべきところに文字列が来ませんでした。", "double-quoted string", 1, true},
      {"string over 259 bytes", {List("\"" + std::string(260, 's') + "\" -> \"\"\n")}, "error", "filelist0.txt", 2,
       1, "ファイルリストの文字列が長すぎます（259バイトまで）。", "at most 259 bytes", 2, true},
      {"destination over 259 bytes", {List("\"data\" -> \"" + std::string(240, 'd') + "\"\n")}, "error",
       "filelist0.txt", 2, 1,
       "パス\"C:\\Program Files\\Brand\\Test\\" + std::string(240, 'd') + "\\\"が長すぎます。",
       "it is 269 bytes, 10 more than the 259", 2, true},

      // texts that are not Shift-JIS: the first bad sequence, counted in the encoding the file looks like
      {"install.txt in UTF-8 with a BOM", {Put("install.txt", "\xEF\xBB\xBF\n" + InstallTxt("c", "m", "t", "b"))},
       "error", "install.txt", 1, 1, "", "the bytes EF BB are no character of it; the file looks like UTF-8 with a "
       "byte-order mark", 1, false},
      {"file list in UTF-8", {Put("filelist0.txt", "\"\xE6\xA8\x99\xE6\xBA\x96\", 1, \"game.exe\"\n" + std::string(kCopy))},
       "error", "filelist0.txt", 1, 3, "", "the bytes 96 22 are no character of it; the file looks like UTF-8.", 1,
       false},
      {"notes in UTF-8 on a later line", {Put("comment.txt", "notes\r\n\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\r\n")},
       "error", "comment.txt", 2, 1, "", "the bytes 86 E3 are no character of it; the file looks like UTF-8.", 1,
       false},
      {"file list in EUC-JP", {Put("filelist0.txt", "\"\xC9\xB8\xBD\xE0\", 1, \"game.exe\"\n" + std::string(kCopy))},
       "error", "filelist0.txt", 1, 3, "", "the bytes E0 22 are no character of it; the file looks like EUC-JP", 1,
       false},

      // the other checks
      {"size word with a unit", {Put("filelist0.txt", std::string("\"標準\", 10MB, \"game.exe\"\n") + kCopy)},
       "warning", "filelist0.txt", 1, 7, "", "\"10MB\" is not a whole number of megabytes", 0, false},
      {"size word with a fraction", {Put("filelist0.txt", std::string("\"標準\", 1.5, \"game.exe\"\n") + kCopy)},
       "warning", "filelist0.txt", 1, 7, "", "shows \"1Mb\" from it", 0, false},
      {"disc over its media", {}, "error", "", 0, 0, "", "more than the media holds (540000: ", 1, false, "540000"},
      {"no installer.exe", {Remove("installer.exe")}, "error", "installer.exe", 0, 0, "",
       "no installer.exe beside the control files on disc 1", 1, false},
      {"host name not in UTF-8", {Put("data/\xE9t\xE9.txt", "e")}, "error", "filelist0.txt", 2, 1, "",
       "D:\\data\\<E9>t<E9>.txt (disc 1) cannot be held by Windows", 1, false},
      {"probe not on the next disc", {List(std::string(kCopy) + change + "\"m\" -> \"m\"\n"), Put("disc2/m/m.dat", "m")},
       "error", "filelist0.txt", 3, 1, "", "D:\\disc2.id is not on disc 2", 1, false},
      {"probe on this disc too",
       {List(std::string(kCopy) + change + "\"m\" -> \"m\"\n"), Put("disc2/m/m.dat", "m"), Put("disc2/disc2.id", "2"),
        Put("disc2.id", "1")},
       "warning", "filelist0.txt", 3, 1, "", "D:\\disc2.id is on disc 1 already", 0, false},
      {"program not copied", {Put("filelist0.txt", std::string("\"標準\", 1, \"nogame.exe\"\n") + kCopy)}, "error",
       "filelist0.txt", 1, 1, "", "nogame.exe is not among the files this option copies", 1, false},
      {"shortcut target not copied", {List(std::string(kCopy) + "shortcut \"Read\", \"nothere.txt\"\n")}, "warning",
       "filelist0.txt", 3, 1, "", "nothere.txt is not among the files", 0, false},
      {"declared size too small", {Put("data/big.dat", std::string(2 * 1048576, 'b'))}, "warning", "filelist0.txt", 1,
       1, "", "declares 1 MB, but copies 2097163 bytes", 0, false},
      {"picture unreadable", {Put("installer.bmp", "not a bitmap")}, "warning", "installer.bmp", 0, 0, "",
       "picture area stays blank", 0, false},
      {"picture too small", {Put("installer.bmp", Bitmap(100, 80))}, "warning", "installer.bmp", 0, 0, "",
       "100 x 80 pixels", 0, false},
      {"device name", {Put("data/aux.txt", "a")}, "error", "filelist0.txt", 2, 1, "",
       "D:\\data\\aux.txt (disc 1) cannot be held by Windows: it is the name of a device", 1, false},
      {"trailing dot", {Put("data/notes.", "n")}, "error", "filelist0.txt", 2, 1, "", "ends in a dot or a blank", 1,
       false},
      {"names that differ in case", {Put("data/README.TXT", "R")}, "error", "filelist0.txt", 2, 1, "",
       "differ only in case", 1, false},
      {"name not in code page 932", {Put("data/\xc3\xa9t\xc3\xa9.txt", "e")}, "error", "filelist0.txt", 2, 1, "",
       "its character U+00E9 \"\xc3\xa9\" (character 1) is not in code page 932", 1, false},
      {"names that differ in case in two folders",
       {List(std::string(kCopy) + "\"more\" -> \"\"\n"), Put("more/README.TXT", "R")}, "error", "filelist0.txt",
       3, 1, "", "readme.txt and C:\\Program Files\\Brand\\Test\\README.TXT differ only in case", 1, false},
      {"shortcut name Windows refuses", {List(std::string(kCopy) + "shortcut \"aux\", \"readme.txt\"\n")}, "error",
       "filelist0.txt", 3, 1, "", "aux.lnk cannot be saved by Windows: it is the name of a device", 1, false},
      {"list after a gap", {Put("filelist2.txt", std::string(kHeader) + kCopy)}, "warning", "filelist2.txt", 0, 0, "",
       "never offered: filelist1.txt is missing", 0, false},
      {"list ends early", {List(std::string(kCopy) + "Shortcut \"Read\", \"readme.txt\"\n")}, "warning",
       "filelist0.txt", 3, 1, "", "nothing from here on is read", 0, false},
      {"copied twice", {List(std::string(kCopy) + kCopy)}, "warning", "filelist0.txt", 3, 1, "",
       "copied a second time", 0, false},
      {"shortcut file too long", {List(std::string(kCopy) + "shortcut \"" + std::string(200, 'n') + "\", \"readme.txt\"\n")},
       "error", "filelist0.txt", 3, 1,
       "パス\"C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\メーカー\\テスト\\" +
           std::string(200, 'n') + ".lnk\"が長すぎるため、このショートカットを作成しませんでした。",
       "it is 290 bytes, 31 more than the 259", 1, false},
  };
}
