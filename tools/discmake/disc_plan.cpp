/*
 * Fills a DiscPlan step by step and stops at the first fault, with false and a message in *error.
 * The game tree is read first, because the later checks look names up in it. The sizes of the
 * control files, the installer and the DirectX folder then give the room left on the discs, and
 * the layout is made from that. The file lists, the paths on the discs and the choice of discs for
 * DirectX come last, as they follow from the layout. Doubtful input that can still be used goes
 * into the plan's warnings instead.
 */
#include "disc_plan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "check_world.h"
#include "disc_media.h"
#include "host_files.h"
#include "disc_output.h"
#include "shift_jis_text.h"
#include "windows_names.h"

namespace fs = std::filesystem;

namespace {

// Counted in bytes of code page 932, not in characters, for the control file texts as well as for
// whole paths on a disc.
const size_t kPathLimit = 259;
const size_t kCommentLimit = 50000;
// Serves twice: as the room kept for each option's list before the layout exists, and as the most
// a finished list may take, so that a list cannot outgrow its room.
const size_t kFileListLimit = 65536;
const size_t kJolietLimit = 103;  // UTF-16 units, with xorriso's -joliet-long

// Returns false so that a caller can set the message and leave in one statement.
bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

// A UTF-8 name's length in UTF-16 units.
size_t JolietLength(const std::string& utf8) {
  size_t units = 0;
  // Bytes of the form 10xxxxxx continue a character, so the first loop counts characters. The
  // second adds one for a four-byte character, which is a surrogate pair in UTF-16: E3 81 82
  // counts 1, F0 9F 98 80 counts 2.
  for (unsigned char c : utf8) units += (c & 0xC0) != 0x80 ? 1 : 0;
  for (unsigned char c : utf8) units += c >= 0xF0 ? 1 : 0;
  return units;
}

// A text for a quoted value of a control file, in code page 932: no double
// quote (the files have no escapes), no line break, at most limit bytes.
bool ControlText(const std::string& what, const std::string& utf8, size_t limit, std::string* cp932,
                 std::string* error) {
  std::string why;
  if (!ShiftJisFromUtf8(utf8, cp932, &why)) {
    *error = what + " \"" + utf8 + "\": " + why;
    return false;
  }
  // Searched in the UTF-8 text, where a byte below 0x80 is a character of its own and not half of
  // another.
  if (utf8.find_first_of("\"\r\n") != std::string::npos) {
    *error = what + " \"" + utf8 + "\" holds a double quote or a line break, which a control file cannot hold";
    return false;
  }
  // The limit holds for the converted text: at two bytes a kana, 259 bytes hold 129 of them.
  if (cp932->size() > limit) {
    *error = what + " \"" + utf8 + "\" is " + std::to_string(cp932->size()) + " bytes in Shift-JIS, more than the " +
             std::to_string(limit) + " it may have";
    return false;
  }
  return true;
}

// Drops each CR and puts one before each LF, so "a\r\nb\nc" becomes "a\r\nb\r\nc" and a CR alone
// vanishes.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
  return out;
}

// Takes either kind of slash and compares names exactly, case included. A path without a slash is
// looked for in the game folder itself, whose path is "". The result points into the tree, so it
// holds only while the tree's vectors stay unchanged; nullptr means no such file.
const GameFile* FindGameFile(const GameTree& tree, std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const GameFolder& f : tree.folders)
    if (f.path == folder)
      for (const GameFile& file : f.files)
        if (file.name == name) return &file;
  return nullptr;
}

// Compares addresses, not names, so wanted must come from this same tree. The options of a piece
// are a bit mask: option 2 is the bit of value 4.
bool OptionInstalls(const GameTree& tree, const DiscLayout& layout, int option, const GameFile* wanted) {
  for (const DiscPiece& piece : layout.pieces)
    if (piece.options & (1u << option))
      for (int f : piece.files)
        if (&tree.folders[piece.folder].files[f] == wanted) return true;
  return false;
}

}  // namespace

// When the file cannot be opened, *bytes keeps what it held before.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Needs p->media and p->installer set and the rest of the plan fresh, since the warnings, the
// lists and the volume name are appended to. After a false return the plan is only partly filled.
bool PlanDiscs(const DiscDescription& d, const std::string& game, bool iso, DiscPlan* p, std::string* error) {
  GameTree& tree = p->tree;
  if (!ReadGameTree(game, "the game", &tree, error)) return false;
  auto at = [&](const std::string& key) { return DescriptionPlace(d, key); };

  // install.txt.
  std::string caption, maker, title, bland, execmessage;
  // Once these pass, the texts hold no quote or line break and can stand between quotes as they
  // are.
  if (!ControlText(at("caption") + "caption", d.caption, kPathLimit, &caption, error) ||
      !ControlText(at("maker") + "maker", d.maker, kPathLimit, &maker, error) ||
      !ControlText(at("title") + "title", d.title, kPathLimit, &title, error) ||
      !ControlText(at("bland") + "bland", d.bland, kPathLimit, &bland, error) ||
      !ControlText(at("execmessage") + "execmessage", d.execmessage, 1023, &execmessage, error))
    return false;
  if (d.hasExecmessage && d.execmessage.empty())
    p->warnings.push_back(at("execmessage") +
                          "execmessage is empty: Run game shows an empty message before the game starts (leave the "
                          "key out for none)");
  // In code page 932 already: the keywords and quotes are ASCII.
  std::string& installTxt = p->installTxt;
  installTxt = "caption \"" + caption + "\"\r\nmaker \"" + maker + "\"\r\ntitle \"" + title + "\"\r\nbland \"" + bland +
               "\"\r\n";
  if (d.hasExecmessage) installTxt += "execmessage \"" + execmessage + "\"\r\n";

  // The install log is written in the installation folder under this name.
  for (const GameFile& file : tree.folders[0].files) {
    // Only the top folder matters here, since the log goes there. The folded name is compared, so
    // a file that differs from it only in case is refused too.
    std::string name;
    if (Cp932FromUtf8(file.name, &name) && FoldedName(name) == "INSTLOG.TXT")
      return Fail(error, "the game's file \"" + file.name + "\" would be overwritten by the install log");
  }

  // The program and the shortcuts name files of the options that install them.
  const GameFile* program = FindGameFile(tree, d.program);
  if (!program) return Fail(error, at("program") + "the program \"" + d.program + "\" is not a file of the game folder");

  // comment.txt, installer.bmp, autorun.inf, the DirectX folder.
  std::string& comment = p->comment;
  std::string& bitmap = p->bitmap;
  std::string why;
  if (!d.comment.empty()) {
    std::string utf8;
    if (!ReadWholeFile(d.comment, &utf8)) return Fail(error, at("comment") + "the notes " + d.comment + " cannot be read");
    // A UTF-8 byte order mark is no part of the notes and is taken off before the conversion.
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) utf8.erase(0, 3);
    for (size_t cr = utf8.find('\r'), line = 1, counted = 0; cr != std::string::npos; cr = utf8.find('\r', cr + 1)) {
      if (cr + 1 < utf8.size() && utf8[cr + 1] == '\n') continue;
      for (; counted < cr; ++counted) line += utf8[counted] == '\n' ? 1 : 0;
      p->warnings.push_back(at("comment") + "the notes " + d.comment + " have a CR without an LF on line " +
                            std::to_string(line) + ": it is dropped, and the line goes on (line ends are CR LF)");
      break;
    }
    if (!ShiftJisFromUtf8(WithCrLf(utf8), &comment, &why))
      return Fail(error, at("comment") + "the notes " + d.comment + ": " + why);
    // Measured after the line ends are made CR LF, so the added CRs count.
    if (comment.size() > kCommentLimit)
      return Fail(error, at("comment") + "the notes " + d.comment + " are " + std::to_string(comment.size()) +
                             " bytes in Shift-JIS; the installer shows only the first 50000");
  } else {
    // The caption has passed ControlText above, so this conversion and the one for autorun.inf
    // need no check of their own.
    ShiftJisFromUtf8(d.caption + "\r\n", &comment, &why);
  }
  if (!d.picture.empty() && !TitleBitmap(d.picture, &bitmap, error)) {
    *error = at("picture") + *error;
    return false;
  }
  std::string& autorun = p->autorun;
  ShiftJisFromUtf8("[autorun]\r\nopen=installer.exe\r\nicon=installer.exe,0\r\nlabel=" + d.caption + "\r\n", &autorun,
                   &why);
  GameTree& directx = p->directx;
  if (!d.directx.empty()) {
    if (!ReadGameTree(d.directx, "the DirectX set-up", &directx, error)) return Fail(error, at("directx") + *error);
    bool setup = false;
    for (const GameFile& f : directx.folders[0].files) setup = setup || f.name == "dxsetup.exe";
    if (!setup) return Fail(error, at("directx") + "the DirectX folder " + d.directx + " has no dxsetup.exe");
  }

  // The room the first disc's own files take, and a later disc's probe.
  DiscSpace first;
  // The installer's size is part of the sum, so a plan holds only for the installer it was made
  // with.
  first.AddFile((long long)p->installer.size());
  first.AddFile((long long)installTxt.size());
  first.AddFile((long long)comment.size());
  first.AddFile((long long)autorun.size());
  if (!bitmap.empty()) first.AddFile((long long)bitmap.size());
  // The lists depend on the layout and the layout on this room, so each option is given the full
  // limit: three options keep 196608 bytes.
  for (size_t n = 0; n < d.options.size(); ++n) first.AddFile((long long)kFileListLimit);
  first.AddFolder();  // game
  for (size_t f = 0; f < directx.folders.size(); ++f) {
    first.AddFolder();
    for (const GameFile& file : directx.folders[f].files) first.AddFile(file.bytes);
  }
  // The set-up is offered from the disc in the drive when an installation
  // ends, so every disc may need it: its room is kept on each.
  DiscSpace later;
  later.AddFile(16);
  later.AddFolder();
  for (size_t f = 0; f < directx.folders.size(); ++f) {
    later.AddFolder();
    for (const GameFile& file : directx.folders[f].files) later.AddFile(file.bytes);
  }
  DiscRoom room{p->media.capacity, first.used(), later.used()};
  DiscLayout& layout = p->layout;
  if (!LayOutDiscs(tree, d, room, &layout, error)) return false;

  // Taken, but likely not as meant.
  if (!d.discName.empty() && d.discName.find("{n}") == std::string::npos)
    p->warnings.push_back(at("disc_name") + "disc_name has no {n}: every disc prompt asks for the same name");
  if (d.discName.find("{N}") != std::string::npos)
    p->warnings.push_back(at("disc_name") + "disc_name has {N}, which stays as it is: {n} stands for the number");
  // Each option is compared with those before it and warned of once: with three names alike,
  // options 1 and 2 both point to option 0.
  for (size_t n = 0; n < d.options.size(); ++n)
    for (size_t m = 0; m < n; ++m)
      if (d.options[n].name == d.options[m].name) {
        p->warnings.push_back(at("option." + std::to_string(n) + ".name") + "option " + std::to_string(n) +
                              " has the name of option " + std::to_string(m) +
                              ", \"" + d.options[n].name + "\": the option list offers both under one name");
        break;
      }

  // The file lists, and every name and path checked against the installer's limits.
  for (size_t n = 0; n < d.options.size(); ++n) {
    std::string name;
    std::string option = "option " + std::to_string(n), key = "option." + std::to_string(n) + ".";
    if (!ControlText(at(key + "name") + option + "'s name", d.options[n].name, kPathLimit, &name, error)) return false;
    // Asks the finished layout rather than the description, so this can only come after
    // LayOutDiscs.
    if (!OptionInstalls(tree, layout, (int)n, program))
      return Fail(error, at(key + "include") + option + " does not install the program \"" + d.program + "\"");
    for (const DescribedShortcut& s : d.options[n].shortcuts) {
      // The shortcut's number is its distance from the first one in the vector.
      std::string place = at(key + "shortcut." + std::to_string(&s - &d.options[n].shortcuts[0]) + ".name");
      if (!ControlText(place + "the shortcut name", s.name, kPathLimit, &name, error) ||
          !ControlText(place + "the shortcut target", s.target, kPathLimit, &name, error))
        return false;
      const GameFile* target = FindGameFile(tree, s.target);
      if (!target || !OptionInstalls(tree, layout, (int)n, target))
        return Fail(error, place + option + "'s shortcut \"" + s.name + "\" names \"" + s.target +
                               "\", which the option does not install");
    }
  }
  // Each name is measured with its own number in it; why only takes the converted text here.
  for (int disc = 2; disc <= layout.discs; ++disc)
    if (!ControlText(at("disc_name") + "the disc name", DiscName(d, disc), kPathLimit, &why, error)) return false;
  std::vector<std::string>& lists = p->lists;
  for (const std::string& text : FileListTexts(tree, d, layout, &p->listKeys)) {
    std::string cp932;
    if (!ShiftJisFromUtf8(text, &cp932, &why)) return Fail(error, "a file list: " + why);
    // The list is pushed after the checks, so lists.size() is still the number of the list at
    // hand.
    if (cp932.size() > kFileListLimit)
      return Fail(error, at("option." + std::to_string(lists.size())) + "filelist" + std::to_string(lists.size()) +
                             ".txt would be " + std::to_string(cp932.size()) + " bytes; the installer reads only 65536");
    lists.push_back(cp932);
  }
  // The paths on the disc; those installed are the installer's to measure,
  // in each default destination it can choose (the check of the planned discs).
  for (const DiscPiece& piece : layout.pieces) {
    const GameFolder& folder = tree.folders[piece.folder];
    for (int f : piece.files) {
      std::string name;
      ShiftJisFromUtf8(folder.files[f].name, &name, &why);
      std::string shown = folder.path.empty() ? folder.files[f].name : folder.path + "/" + folder.files[f].name;
      // Any drive letter gives the same length. With a disc folder "game" the fixed part is 3 + 4
      // + 1 = 8 bytes, which leaves 251 for the name.
      if (("D:\\" + piece.discFolder + "\\" + name).size() > kPathLimit)
        return Fail(error, "\"" + shown + "\" has a name too long for a path on the disc");
      if (iso && JolietLength(folder.files[f].name) > kJolietLimit)
        return Fail(error, "\"" + shown + "\" has a name longer than the 103 characters a Joliet name may have");
      if (iso && folder.files[f].bytes > kLargestDiscFile)
        return Fail(error, "\"" + shown + "\" is " + std::to_string(folder.files[f].bytes) +
                               " bytes: an ISO 9660 image holds files of at most 4 GiB - 1 bytes");
    }
  }

  // DirectX on the first disc and on each an installation ends on: the set-up
  // is offered from the disc in the drive.
  p->directxOn.assign(layout.discs + 1, false);
  // The vector is indexed by disc number from 1, and place 0 stays unused.
  p->directxOn[1] = !directx.folders.empty();
  for (size_t k = 0; k < d.options.size(); ++k) {
    // The last matching piece wins, which counts on the pieces standing in disc order: an option
    // with pieces on discs 1 and 3 ends on 3.
    int last = 1;
    for (const DiscPiece& piece : layout.pieces)
      if (piece.options & (1u << k)) last = piece.disc;
    p->directxOn[last] = !directx.folders.empty();
  }
  // Keeps ASCII letters (as capitals), digits and underscores, so "My Game 2" gives MYGAME2 and a
  // title all in kana falls back to DISC. The cut at 24 leaves room for "_N" within the 32
  // characters of an ISO 9660 volume name.
  for (char c : d.title) {
    if (p->volume.size() >= 24) break;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') p->volume += c;
    if (c >= 'a' && c <= 'z') p->volume += (char)(c - 'a' + 'A');
  }
  if (p->volume.empty()) p->volume = "DISC";
  return true;
}
