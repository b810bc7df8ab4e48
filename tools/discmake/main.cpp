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
#include <string>
#include <vector>

#include <Magick++.h>

#include "disc_check.h"
#include "disc_description.h"
#include "disc_media.h"
#include "disc_output.h"
#include "disc_plan.h"
#include "disc_writer.h"
#include "installer_identity.h"
#include "planned_discs.h"
#include "report.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: discmake GAME_DIR -o OUT --description FILE [options]\n"
    "       discmake GAME_DIR -o OUT --caption TEXT --maker TEXT --title NAME --bland NAME --program PATH [options]\n"
    "  GAME_DIR            the game folder as it is to be installed\n"
    "  -o OUT              where disc1/ ... discN/ are written (a new or empty folder)\n"
    "  --description FILE  the discs' description (TOML, UTF-8): docs/disc-format.md, Making the discs\n"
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

// Both checks get this one path, the check of the plan and the check of the written discs, so that
// the two judge the same start menu folder.
const char kProgramsFolder[] = "C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";

// Ctrl-C or a kill while the discs are written: the work is abandoned at
// the next file, so that no half-made output is left behind.
volatile sig_atomic_t interrupted = 0;
// Only sets the flag, as a handler may do little else. WriteDiscs is handed its address, and main
// does the clearing up once WriteDiscs has returned.
void OnSignal(int) { interrupted = 1; }

// Prints the reason and returns 2, so that main can end with "return Fail(...)" wherever input or
// set-up is refused.
int Fail(const std::string& why) {
  fprintf(stderr, "discmake: %s\n", why.c_str());
  return 2;
}

// An empty string stands for "not given", so --caption "" counts as a missing caption. Only
// execmessage has a flag of its own, which tells an empty text from none.
struct Options {
  std::string game, out, description, installer = DEXO_DEFAULT_INSTALLER, media;
  std::string caption, maker, title, bland, execmessage, program, comment, picture, directx;
  bool hasExecmessage = false, iso = false, copy = false, quiet = false;
};

// Matches each word against a table of the options that take a value, then against the switches;
// what is left must be the one game folder. Order is free, and an option given twice keeps its
// last value.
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
      // The next word is the value whatever it looks like: "-o --iso" names the output "--iso" and
      // leaves the iso switch off.
      if (i + 1 >= argc) {
        *error = a + " needs a value";
        return false;
      }
      *v.value = argv[++i];
      if (a == "--execmessage") o->hasExecmessage = true;
      taken = true;
    }
    if (taken) continue;
    if (a == "--iso") {
      o->iso = true;
    } else if (a == "--copy") {
      o->copy = true;
    } else if (a == "--quiet") {
      o->quiet = true;
    } else if (a.size() > 1 && a[0] == '-') {
      *error = "unknown option " + a;
      return false;
    } else {
      // A lone "-" comes here too and is taken for a folder's name, since only longer words that
      // begin with a dash are refused as options.
      plain.push_back(a);
    }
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
  // Looked for before parsing, so that help needs no other argument and ends with 0 even when the
  // rest of the line is wrong.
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
  // Magick++ has to be set up once before any image work, so this stands ahead of the planning and
  // the icon.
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
    // One option whose only source is ".", the whole game folder.
    d.options.push_back(DescribedOption{"標準インストール", {"."}, {}});
  }
  // The command line wins over the description for these four. They must be merged before the
  // media is parsed below, or --media would come too late.
  if (!o.comment.empty()) d.comment = o.comment;
  if (!o.picture.empty()) d.picture = o.picture;
  if (!o.directx.empty()) d.directx = o.directx;
  if (!o.media.empty()) d.media = o.media;
  DiscMedia media;
  if (!ParseDiscMedia(d.media.empty() ? "cd700" : d.media, &media, &error)) return Fail(error);

  // The output: new or empty, checked before anything is read at length.
  std::error_code failed;
  fs::path out = fs::u8path(o.out);
  // Remembered so that a run that fails takes away the output folder only if it made that folder
  // itself.
  bool outExisted = fs::exists(out, failed);
  if (outExisted && (!fs::is_directory(out, failed) || !fs::is_empty(out, failed)))
    return Fail("the output " + o.out + " is not empty: give a new or empty folder");
  if (!fs::is_directory(fs::u8path(o.game), failed))
    return Fail("the game folder " + o.game + " does not exist or is not a folder");
  // Links are resolved on both sides before comparing, weakly for the output because it may not
  // exist yet. With the game in /g, an output /g/out gives "out" and is refused, while /out gives
  // "../out" and passes.
  fs::path gameRoot = fs::canonical(fs::u8path(o.game), failed);
  fs::path outInGame = fs::weakly_canonical(out, failed).lexically_relative(gameRoot);
  if (!outInGame.empty() && *outInGame.begin() != "..")
    return Fail("the output " + o.out + " is inside the game folder");

  DiscPlan plan;
  plan.media = media;
  // The installer's bytes must be in the plan before the next two calls: GiveInstallerIdentity
  // works on them.
  if (!ReadWholeFile(o.installer, &plan.installer))
    return Fail("no installer at " + o.installer + " (build the Windows build, or give --installer FILE)");
  if (!PlanDiscs(d, o.game, o.iso, &plan, &error)) return Fail(error);
  if (!GiveInstallerIdentity(d, o.game, o.iso, &plan, &error)) return Fail(error);
  // Read only now, because giving the installer its identity can lay the discs out again and
  // change their number.
  const int discs = plan.layout.discs;
  // What the installer would refuse on these discs, found before a byte of
  // them is written.
  std::vector<std::string> refused;
  if (CheckPlannedDiscs(d, plan, kProgramsFolder, &refused) > 0) {
    for (const std::string& why : refused) fprintf(stderr, "discmake: %s\n", why.c_str());
    return Fail("the installer would fail on these discs (" + std::to_string(refused.size()) +
                (refused.size() == 1 ? " error" : " errors") + "): nothing is written");
  }

  // Written beside the final folders, under a temporary name.
  if (!outExisted && !fs::create_directories(out, failed))
    return Fail("the output " + o.out + " cannot be made: " + failed.message());
  // Made inside the output folder, so that the finished discs can be moved by a plain rename
  // within it. mkdtemp replaces the X's in this very string.
  std::string work = (out / ".discmake-XXXXXX").string();
  if (!mkdtemp(&work[0])) return Fail("the output " + o.out + " cannot be written: " + strerror(errno));
  // Removes the work folder, then the output if this run made it. The second is a plain remove,
  // which fails on a folder that still holds something, so nothing put there meanwhile is lost.
  auto abandon = [&](const std::string& why) {
    fs::remove_all(work, failed);
    if (!outExisted) fs::remove(out, failed);
    return Fail(why);
  };
  // Until here a signal ends the program outright. From here on it only sets the flag, which
  // nothing reads after WriteDiscs and its failure branch: Ctrl-C during the checks or the renames
  // does not stop them.
  struct sigaction stop = {};
  stop.sa_handler = OnSignal;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGHUP, &stop, nullptr);
  auto discFolder = [&](int n) { return work + "/disc" + std::to_string(n); };
  ProgressLine progress(!o.quiet);
  WrittenFiles count;
  if (!WriteDiscs(plan, work, o.copy, o.iso, &interrupted, &progress, &count, &error)) {
    progress.Done();
    // WriteDiscs fails in the same way for a signal and for an error; the flag tells which message
    // is due.
    return abandon(interrupted ? "interrupted; nothing is left in " + o.out : error);
  }

  // disccheck's own checks on what was written, each disc's room on its
  // media among them, and the images' own sizes.
  CheckRequest request;
  for (int n = 1; n <= discs; ++n) request.discs.push_back(discFolder(n));
  request.programs = kProgramsFolder;
  request.media = media.name;
  request.capacity = media.capacity;
  // The names and paths are the plan's, which a standard user's run checked.
  request.asStandardUser = false;
  CheckReport report;
  // Errors found here do not hold the discs back: they are still moved into place, the findings
  // are printed and the exit code becomes 1.
  CheckDisc(request, &report);
  std::string capacity;
  // Runs only with --iso. An image is measured apart from its folder because the file system
  // around the files takes room too; a size that cannot be read counts as too large.
  for (int n = 1; o.iso && n <= discs; ++n) {
    long long image = (long long)fs::file_size(discFolder(n) + ".iso", failed);
    if (failed || image > media.capacity)
      capacity += "disc" + std::to_string(n) + ".iso takes " + std::to_string(image) + " bytes, more than the " +
                  std::to_string(media.capacity) + " of " + media.name + "\n";
  }

  // Renamed into place once all is whole.
  for (int n = 1; n <= discs; ++n) {
    // A failure here does not go through abandon: discs already moved stay where they are, and the
    // message says where the others wait.
    std::string name = "disc" + std::to_string(n);
    fs::rename(work + "/" + name, out / name, failed);
    if (!failed && o.iso) fs::rename(work + "/" + name + ".iso", out / (name + ".iso"), failed);
    if (failed) return Fail("the output " + o.out + ": " + failed.message() + " (the rest is in " + work + ")");
  }
  // A plain remove, enough because the folder is empty once every disc and image has been moved
  // out.
  fs::remove(work, failed);

  std::string text = ReportText(report, false);
  if (report.errors || report.warnings) fputs(text.c_str(), stdout);
  for (const std::string& warning : plan.warnings) printf("discmake: warning: %s\n", warning.c_str());
  if (!capacity.empty()) fputs(capacity.c_str(), stdout);
  // Images that are too large count as one error together: two errors in the report and two such
  // images print "3 errors". The plan's warnings are added to the report's.
  printf("discmake: %d disc%s of %s in %s, %lld files (%lld copied, the rest hard-linked); %d errors, %d warnings\n",
         discs, discs == 1 ? "" : "s", media.name.c_str(), o.out.c_str(), count.placed, count.copied,
         report.errors + (capacity.empty() ? 0 : 1), report.warnings + (int)plan.warnings.size());
  // A summary that could not be written, to a full disk for instance, gives 2 although the discs
  // are in place. Warnings alone leave the exit code at 0.
  if (fflush(stdout) != 0 || ferror(stdout)) return 2;
  return report.errors || !capacity.empty() ? 1 : 0;
}
