// discmake GAME_DIR -o OUT (--description FILE | --caption T --maker T
//          --title N --bland N --program PATH) [--media M] [--iso] [--copy]
// Lays a game folder out as install discs disc1/ ... discN/, ready to burn,
// and checks them with disccheck's own code.
// Exit code: 0 done, 1 the checks found an error, 2 bad input or usage.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <Magick++.h>

#include "disc_check.h"
#include "disc_description.h"
#include "disc_layout.h"
#include "disc_media.h"
#include "disc_output.h"
#include "game_tree.h"
#include "report.h"
#include "shift_jis_text.h"
#include "windows_names.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: discmake GAME_DIR -o OUT --description FILE [options]\n"
    "       discmake GAME_DIR -o OUT --caption TEXT --maker TEXT --title NAME --bland NAME --program PATH [options]\n"
    "  GAME_DIR            the game folder as it is to be installed\n"
    "  -o OUT              where disc1/ ... discN/ are written (a new or empty folder)\n"
    "  --description FILE  the discs' description (TOML, UTF-8): see the README\n"
    "  --caption, --maker, --title, --bland   install.txt's texts, for one option that installs\n"
    "                      the whole game folder (UTF-8); --execmessage TEXT as well if wanted\n"
    "  --program PATH      the game's program in GAME_DIR\n"
    "  --comment FILE      the install notes (UTF-8 text) for comment.txt\n"
    "  --picture FILE      the title picture, any format: made into installer.bmp\n"
    "  --directx DIR       the DirectX set-up folder (holding dxsetup.exe), put on disc 1 as DirectX\\\n"
    "  --media M           cd650|cd700|dvd5|dvd9|BYTES: what one disc holds (default cd700)\n"
    "  --iso               also write discN.iso (ISO 9660 with Joliet names) beside each folder\n"
    "  --copy              copy the game's files instead of hard-linking them\n"
    "  --installer FILE    the installer.exe to put on disc 1 (default: the project's Windows build)\n"
    "  --quiet             no progress line\n"
    "exit code: 0 done, 1 the discs' checks found an error, 2 bad input or usage\n";

const char kProgramsFolder[] = "C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
const size_t kPathLimit = 259;
const size_t kCommentLimit = 50000;
const size_t kFileListLimit = 65536;
const size_t kJolietLimit = 103;  // UTF-16 units, with xorriso's -joliet-long

// A UTF-8 name's length in UTF-16 units.
size_t JolietLength(const std::string& utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) units += (c & 0xC0) != 0x80 ? 1 : 0;
  for (unsigned char c : utf8) units += c >= 0xF0 ? 1 : 0;
  return units;
}

// Ctrl-C or a kill while the discs are written: the work is abandoned at
// the next file, so that no half-made output is left behind.
volatile sig_atomic_t interrupted = 0;
void OnSignal(int) { interrupted = 1; }

int Fail(const std::string& why) {
  fprintf(stderr, "discmake: %s\n", why.c_str());
  return 2;
}

bool ReadWhole(const std::string& path, std::string* bytes) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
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
  if (utf8.find_first_of("\"\r\n") != std::string::npos) {
    *error = what + " \"" + utf8 + "\" holds a double quote or a line break, which a control file cannot hold";
    return false;
  }
  if (cp932->size() > limit) {
    *error = what + " \"" + utf8 + "\" is " + std::to_string(cp932->size()) + " bytes in Shift-JIS, more than the " +
             std::to_string(limit) + " it may have";
    return false;
  }
  return true;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
  return out;
}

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

bool OptionInstalls(const GameTree& tree, const DiscLayout& layout, int option, const GameFile* wanted) {
  for (const DiscPiece& piece : layout.pieces)
    if (piece.options & (1u << option))
      for (int f : piece.files)
        if (&tree.folders[piece.folder].files[f] == wanted) return true;
  return false;
}

struct Options {
  std::string game, out, description, installer = DEXO_DEFAULT_INSTALLER, media;
  std::string caption, maker, title, bland, execmessage, program, comment, picture, directx;
  bool hasExecmessage = false, iso = false, copy = false, quiet = false;
};

bool ParseArguments(int argc, char** argv, Options* o, std::string* error) {
  struct Valued {
    const char* name;
    std::string* value;
  } valued[] = {{"-o", &o->out},           {"--description", &o->description}, {"--installer", &o->installer},
                {"--media", &o->media},    {"--caption", &o->caption},         {"--maker", &o->maker},
                {"--title", &o->title},    {"--bland", &o->bland},             {"--execmessage", &o->execmessage},
                {"--program", &o->program}, {"--comment", &o->comment},        {"--picture", &o->picture},
                {"--directx", &o->directx}};
  std::vector<std::string> plain;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool taken = false;
    for (const Valued& v : valued) {
      if (a != v.name) continue;
      if (i + 1 >= argc) {
        *error = a + " needs a value";
        return false;
      }
      *v.value = argv[++i];
      if (a == "--execmessage") o->hasExecmessage = true;
      taken = true;
    }
    if (taken) continue;
    if (a == "--iso") o->iso = true;
    else if (a == "--copy") o->copy = true;
    else if (a == "--quiet") o->quiet = true;
    else if (a.size() > 1 && a[0] == '-') {
      *error = "unknown option " + a;
      return false;
    } else plain.push_back(a);
  }
  if (plain.size() != 1 || o->out.empty()) {
    *error = plain.empty() ? "no game folder" : plain.size() > 1 ? "more than one game folder" : "no -o OUT";
    return false;
  }
  o->game = plain[0];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
      fputs(kUsage, stdout);
      return 0;
    }
  Options o;
  std::string error;
  if (!ParseArguments(argc, argv, &o, &error)) {
    fputs(kUsage, stderr);
    return Fail(error);
  }
  Magick::InitializeMagick(argv[0]);

  // What the discs are to hold.
  DiscDescription d;
  bool simple = !o.caption.empty() || !o.maker.empty() || !o.title.empty() || !o.bland.empty() ||
                !o.program.empty();
  if (!o.description.empty()) {
    if (simple) return Fail("--description and --caption/--maker/--title/--bland/--program exclude each other");
    if (!ReadDescriptionFile(o.description, &d, &error)) return Fail(error);
  } else {
    if (o.caption.empty() || o.maker.empty() || o.title.empty() || o.bland.empty() || o.program.empty())
      return Fail("without --description, --caption, --maker, --title, --bland and --program are all needed");
    d.caption = o.caption;
    d.maker = o.maker;
    d.title = o.title;
    d.bland = o.bland;
    d.execmessage = o.execmessage;
    d.hasExecmessage = o.hasExecmessage;
    d.program = o.program;
    d.options.push_back(OptionSpec{"標準インストール", {"."}, {}});
  }
  if (!o.comment.empty()) d.comment = o.comment;
  if (!o.picture.empty()) d.picture = o.picture;
  if (!o.directx.empty()) d.directx = o.directx;
  if (!o.media.empty()) d.media = o.media;
  DiscMedia media;
  if (!ParseDiscMedia(d.media.empty() ? "cd700" : d.media, &media, &error)) return Fail(error);

  // The output: new or empty, checked before anything is read at length.
  std::error_code failed;
  fs::path out = fs::u8path(o.out);
  bool outExisted = fs::exists(out, failed);
  if (outExisted && (!fs::is_directory(out, failed) || !fs::is_empty(out, failed)))
    return Fail("the output " + o.out + " is not empty: give a new or empty folder");
  if (!fs::is_directory(fs::u8path(o.game), failed))
    return Fail("the game folder " + o.game + " does not exist or is not a folder");
  fs::path gameRoot = fs::canonical(fs::u8path(o.game), failed);
  fs::path outInGame = fs::weakly_canonical(out, failed).lexically_relative(gameRoot);
  if (!outInGame.empty() && *outInGame.begin() != "..")
    return Fail("the output " + o.out + " is inside the game folder");
  std::string installerBytes;
  if (!ReadWhole(o.installer, &installerBytes))
    return Fail("no installer at " + o.installer + " (build the Windows build, or give --installer FILE)");

  GameTree tree;
  if (!ReadGameTree(o.game, &tree, &error)) return Fail(error);

  // install.txt.
  std::string caption, maker, title, bland, execmessage;
  if (!ControlText("caption", d.caption, kPathLimit, &caption, &error) ||
      !ControlText("maker", d.maker, kPathLimit, &maker, &error) ||
      !ControlText("title", d.title, kPathLimit, &title, &error) ||
      !ControlText("bland", d.bland, kPathLimit, &bland, &error) ||
      !ControlText("execmessage", d.execmessage, 1023, &execmessage, &error))
    return Fail(error);
  for (const std::string* name : {&title, &bland}) {
    std::string fault = WindowsNameFault(*name, true);
    if (!fault.empty())
      return Fail(std::string(name == &title ? "title" : "bland") + " names a folder and cannot: " + fault);
  }
  // In code page 932 already: the keywords and quotes are ASCII.
  std::string installTxt = "caption \"" + caption + "\"\r\nmaker \"" + maker + "\"\r\ntitle \"" + title +
                           "\"\r\nbland \"" + bland + "\"\r\n";
  if (d.hasExecmessage) installTxt += "execmessage \"" + execmessage + "\"\r\n";

  // The program and the shortcuts name files of the options that install them.
  const GameFile* program = FindGameFile(tree, d.program);
  if (!program) return Fail("the program \"" + d.program + "\" is not a file of the game folder");

  // comment.txt, installer.bmp, autorun.inf, the DirectX folder.
  std::string comment, bitmap, why;
  bool hasComment = !d.comment.empty();
  if (hasComment) {
    std::string utf8;
    if (!ReadWhole(d.comment, &utf8)) return Fail("the notes " + d.comment + " cannot be read");
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) utf8.erase(0, 3);
    if (!ShiftJisFromUtf8(WithCrLf(utf8), &comment, &why)) return Fail("the notes " + d.comment + ": " + why);
    if (comment.size() > kCommentLimit)
      return Fail("the notes " + d.comment + " are " + std::to_string(comment.size()) +
                  " bytes in Shift-JIS; the installer shows only the first 50000");
  } else {
    ShiftJisFromUtf8(d.caption + "\r\n", &comment, &why);
    hasComment = true;
  }
  if (!d.picture.empty() && !TitleBitmap(d.picture, &bitmap, &error)) return Fail(error);
  std::string autorun;
  ShiftJisFromUtf8("[autorun]\r\nopen=installer.exe\r\nicon=installer.exe,0\r\nlabel=" + d.caption + "\r\n",
                   &autorun, &why);
  GameTree directx;
  if (!d.directx.empty()) {
    if (!ReadGameTree(d.directx, &directx, &error)) return Fail("the DirectX folder: " + error);
    bool setup = false;
    for (const GameFile& f : directx.folders[0].files) setup = setup || f.name == "dxsetup.exe";
    if (!setup) return Fail("the DirectX folder " + d.directx + " has no dxsetup.exe");
  }

  // The room the first disc's own files take, and a later disc's probe.
  DiscSpace first;
  first.AddFile((long long)installerBytes.size());
  first.AddFile((long long)installTxt.size());
  first.AddFile((long long)comment.size());
  first.AddFile((long long)autorun.size());
  if (!bitmap.empty()) first.AddFile((long long)bitmap.size());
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
  DiscRoom room{media.capacity, first.used(), later.used()};
  DiscLayout layout;
  if (!LayOutDiscs(tree, d, room, &layout, &error)) return Fail(error);

  // The file lists, and every name and path checked against the installer's limits.
  for (size_t n = 0; n < d.options.size(); ++n) {
    std::string name;
    if (!ControlText("option " + std::to_string(n + 1) + "'s name", d.options[n].name, kPathLimit, &name, &error))
      return Fail(error);
    if (!OptionInstalls(tree, layout, (int)n, program))
      return Fail("option " + std::to_string(n + 1) + " does not install the program \"" + d.program + "\"");
    for (const ShortcutSpec& s : d.options[n].shortcuts) {
      if (!ControlText("the shortcut name", s.name, kPathLimit, &name, &error) ||
          !ControlText("the shortcut target", s.target, kPathLimit, &name, &error))
        return Fail(error);
      const GameFile* target = FindGameFile(tree, s.target);
      if (!target || !OptionInstalls(tree, layout, (int)n, target))
        return Fail("option " + std::to_string(n + 1) + "'s shortcut \"" + s.name + "\" names \"" + s.target +
                    "\", which the option does not install");
    }
  }
  for (int disc = 2; disc <= layout.discs; ++disc)
    if (!ControlText("the disc name", DiscName(d, disc), kPathLimit, &why, &error)) return Fail(error);
  std::vector<std::string> lists;
  for (const std::string& text : FileListTexts(tree, d, layout)) {
    std::string cp932;
    if (!ShiftJisFromUtf8(text, &cp932, &why)) return Fail("a file list: " + why);
    if (cp932.size() > kFileListLimit)
      return Fail("a file list is " + std::to_string(cp932.size()) + " bytes; the installer reads only 65536");
    lists.push_back(cp932);
  }
  const std::string destination = "C:\\Program Files\\" + bland + "\\" + title + "\\";
  for (const DiscPiece& piece : layout.pieces) {
    const GameFolder& folder = tree.folders[piece.folder];
    std::string into = folder.windows.empty() ? destination : destination + folder.windows + "\\";
    for (int f : piece.files) {
      std::string name;
      ShiftJisFromUtf8(folder.files[f].name, &name, &why);
      std::string shown = folder.path.empty() ? folder.files[f].name : folder.path + "/" + folder.files[f].name;
      if ((into + name).size() > kPathLimit)
        return Fail("\"" + shown + "\" would be installed as a path of " + std::to_string((into + name).size()) +
                    " bytes in the default destination " + destination + ", more than the 259 Windows allows");
      if (("D:\\" + piece.discFolder + "\\" + name).size() > kPathLimit)
        return Fail("\"" + shown + "\" has a name too long for a path on the disc");
      if (o.iso && JolietLength(folder.files[f].name) > kJolietLimit)
        return Fail("\"" + shown + "\" has a name longer than the 103 characters a Joliet name may have");
      if (o.iso && folder.files[f].bytes > kLargestDiscFile)
        return Fail("\"" + shown + "\" is " + std::to_string(folder.files[f].bytes) +
                    " bytes: an ISO 9660 image holds files of at most 4 GiB - 1 bytes");
    }
    if (into.size() > kPathLimit)
      return Fail("the folder \"" + folder.path + "\" would be installed as a path of " +
                  std::to_string(into.size()) + " bytes in the default destination, more than the 259 Windows allows");
  }

  // Written beside the final folders, under a temporary name.
  if (!outExisted && !fs::create_directories(out, failed))
    return Fail("the output " + o.out + " cannot be made: " + failed.message());
  std::string work = (out / ".discmake-XXXXXX").string();
  if (!mkdtemp(&work[0])) return Fail("the output " + o.out + " cannot be written: " + strerror(errno));
  auto abandon = [&](const std::string& why) {
    fs::remove_all(work, failed);
    if (!outExisted) fs::remove(out, failed);
    return Fail(why);
  };
  struct sigaction stop = {};
  stop.sa_handler = OnSignal;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGHUP, &stop, nullptr);
  auto discFolder = [&](int n) { return work + "/disc" + std::to_string(n); };
  ProgressLine progress(!o.quiet);
  long long totalFiles = 0, placedFiles = 0, copiedFiles = 0;
  for (const DiscPiece& piece : layout.pieces) totalFiles += (long long)piece.files.size();
  std::vector<bool> endsOn(layout.discs + 1, false);
  endsOn[1] = true;
  for (size_t k = 0; k < d.options.size(); ++k) {
    int last = 1;
    for (const DiscPiece& piece : layout.pieces)
      if (piece.options & (1u << k)) last = piece.disc;
    endsOn[last] = true;
  }
  for (int n = 1; n <= layout.discs; ++n) {
    std::string root = discFolder(n);
    if (!MakeFolder(root, &error) || !MakeFolder(root + "/game", &error)) return abandon(error);
    bool ok = true;
    for (size_t f = 0; endsOn[n] && f < directx.folders.size(); ++f) {
      std::string into = root + "/DirectX" + (directx.folders[f].path.empty() ? "" : "/" + directx.folders[f].path);
      ok = ok && MakeFolder(into, &error);
      for (const GameFile& file : directx.folders[f].files) {
        bool linked;
        ok = ok && PlaceFile(file.host, into + "/" + file.name, o.copy, &linked, &error);
      }
    }
    if (!ok) return abandon(error);
    if (n == 1) {
      ok = WriteFileBytes(root + "/installer.exe", installerBytes, &error) &&
                WriteFileBytes(root + "/install.txt", installTxt, &error) &&
                WriteFileBytes(root + "/comment.txt", comment, &error) &&
                WriteFileBytes(root + "/autorun.inf", autorun, &error) &&
                (bitmap.empty() || WriteFileBytes(root + "/installer.bmp", bitmap, &error));
      for (size_t k = 0; ok && k < lists.size(); ++k)
        ok = WriteFileBytes(root + "/filelist" + std::to_string(k) + ".txt", lists[k], &error);
      if (!ok) return abandon(error);
    } else if (!WriteFileBytes(root + "/" + ProbeFileName(n), "disc " + std::to_string(n) + "\r\n", &error)) {
      return abandon(error);
    }
  }
  for (const DiscPiece& piece : layout.pieces) {
    std::string folder = discFolder(piece.disc) + "/game/" + piece.discFolder.substr(5);
    if (!MakeFolder(folder, &error)) return abandon(error);
    for (int f : piece.files) {
      if (interrupted) return abandon("interrupted; nothing is left in " + o.out);
      const GameFile& file = tree.folders[piece.folder].files[f];
      bool linked;
      if (!PlaceFile(file.host, folder + "/" + file.name, o.copy, &linked, &error)) return abandon(error);
      copiedFiles += linked ? 0 : 1;
      progress.Show("disc " + std::to_string(piece.disc) + " of " + std::to_string(layout.discs) + ", " +
                    std::to_string(++placedFiles) + " of " + std::to_string(totalFiles) + " files");
    }
  }
  for (int n = 1; n <= layout.discs; ++n)
    if (!FixFolderTimes(discFolder(n), &error)) return abandon(error);
  if (o.iso) {
    std::string volume;
    for (char c : d.title)
      if (volume.size() < 24 && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) volume += c;
      else if (volume.size() < 24 && c >= 'a' && c <= 'z') volume += (char)(c - 'a' + 'A');
    for (int n = 1; n <= layout.discs; ++n) {
      progress.Show("disc " + std::to_string(n) + " of " + std::to_string(layout.discs) + ": ISO image", true);
      std::string iso = work + "/disc" + std::to_string(n) + ".iso";
      if (!MakeIsoImage(discFolder(n), iso, (volume.empty() ? "DISC" : volume + "_") + std::to_string(n), &error))
        return abandon(interrupted ? "interrupted; nothing is left in " + o.out : error);
    }
  }
  progress.Done();
  if (interrupted) return abandon("interrupted; nothing is left in " + o.out);

  // disccheck's own checks on what was written, and each disc's room.
  CheckRequest request;
  for (int n = 1; n <= layout.discs; ++n) request.discs.push_back(discFolder(n));
  request.programs = kProgramsFolder;
  CheckReport report;
  CheckDisc(request, &report);
  std::string capacity;
  for (int n = 1; n <= layout.discs; ++n) {
    long long used = DiscSpaceOfFolder(discFolder(n));
    long long image = o.iso ? (long long)fs::file_size(work + "/disc" + std::to_string(n) + ".iso", failed) : 0;
    if (used > media.capacity || image > media.capacity)
      capacity += "disc " + std::to_string(n) + " takes " + std::to_string(std::max(used, image)) +
                  " bytes, more than the " + std::to_string(media.capacity) + " of " + media.name + "\n";
  }

  // Renamed into place once all is whole.
  for (int n = 1; n <= layout.discs; ++n) {
    std::string name = "disc" + std::to_string(n);
    fs::rename(work + "/" + name, out / name, failed);
    if (!failed && o.iso) fs::rename(work + "/" + name + ".iso", out / (name + ".iso"), failed);
    if (failed) return Fail("the output " + o.out + ": " + failed.message() + " (the rest is in " + work + ")");
  }
  fs::remove(work, failed);

  std::string text = ReportText(report, false);
  if (report.errors || report.warnings) fputs(text.c_str(), stdout);
  if (!capacity.empty()) fputs(capacity.c_str(), stdout);
  printf("discmake: %d disc%s of %s in %s, %lld files (%lld copied, the rest hard-linked); %d errors, %d warnings\n",
         layout.discs, layout.discs == 1 ? "" : "s", media.name.c_str(), o.out.c_str(), placedFiles, copiedFiles,
         report.errors + (capacity.empty() ? 0 : 1), report.warnings);
  if (fflush(stdout) != 0 || ferror(stdout)) return 2;
  return report.errors || !capacity.empty() ? 1 : 0;
}
