/*
 * Turns the command line into a PreviewOptions, or into a message saying what is wrong with it.
 * ParsePreviewOptions walks the arguments once and hands the values to small parsers, which return
 * 1 or 0 and leave the wording of the message to it. DecideOutputKind then settles the kind of
 * output from the output name, the family and the sheet count together. No file is touched here,
 * and whether the plug-in takes the window size is left for main to check.
 */
#include "preview_options.h"

#include <stdlib.h>
#include <string.h>

#include <cctype>

// The limits stand here as plain digits, as they do in the messages further down, while the checks
// use kLongestDuration and kHighestFrameRate; a changed limit needs its text changed too.
const char kPreviewUsage[] =
    "usage: whirlpreview OLD NEW -o OUT [options]\n"
    "\n"
    "Shows the whirl transition from picture OLD to picture NEW with the frames\n"
    "whirl.dll draws: the same tables and kernels, at the times a player with the\n"
    "given frame rate sees (frame k at k*1000/fps ms, rounded down to the plug-in's\n"
    "whole milliseconds, while that is not past the duration), then the new picture\n"
    "as the plug-in's final copy.\n"
    "\n"
    "OUT, by its ending:\n"
    "  NAME.webp     animated WebP, lossless: every frame keeps its exact bytes (a\n"
    "                frame equal to the one before it is stored once, with both\n"
    "                delays)\n"
    "  NAME.gif      animated GIF (at most 256 colours a frame, delays in 1/100 s)\n"
    "  FOLDER/       numbered PNG frames 0000.png, 0001.png, ...; a folder that\n"
    "                holds anything else is not replaced\n"
    "  with --sheet: any picture format ImageMagick writes (NAME.png, ...)\n"
    "Every frame is shown for 1000/fps ms (the delays are rounded so that they add\n"
    "up to the frame times). OUT is written under a temporary name and renamed when\n"
    "complete. Pictures may be files of up to 64 MiB; a sheet may have up to 24\n"
    "million pixels.\n"
    "\n"
    "options:\n"
    "  -o OUT           where to write (may be left out with --family all)\n"
    "  --duration MS    length of the transition, 0 to 60000 (default 1000); 0 shows\n"
    "                   the new picture at once, as the plug-in does\n"
    "  --fps N          frame rate of the player, 1 to 240 (default 30)\n"
    "  --options TEXT   the options text of the script; \"l\" first turns the whirl\n"
    "                   counter-clockwise\n"
    "  --size WxH       the window size (default: OLD's size); both pictures are\n"
    "                   fitted into it keeping their aspect, centred on black. The\n"
    "                   plug-in takes widths 2 to 801 and heights from 2 up to\n"
    "                   (width rounded down to even) + 1\n"
    "  --family F       x87, mmx, sse2 or all (default: the family whirl.dll picks\n"
    "                   on this processor)\n"
    "  --sheet N        instead of an animation, one picture of N frames (2 or more,\n"
    "                   first and last included, evenly spread) in a grid, with the\n"
    "                   time of each written under it\n"
    "  -h, --help       this text\n"
    "\n"
    "--family all renders every family this processor runs, and checks that they\n"
    "are byte-equal where they are meant to be: the x87 family to\n"
    "the plain reference of its floating-point arithmetic, the mmx and sse2\n"
    "families to the plain reference of the integer arithmetic and to each other.\n"
    "The x87 family and the integer families differ by design (about a quarter of\n"
    "the turned offsets lie one pixel apart), so how many of their frames differ is\n"
    "only reported. The frames written are those of the default family.\n"
    "\n"
    "exit codes: 0 done; 1 --family all found frames that should be byte-equal and\n"
    "are not (the first such frame and pixel are reported); 2 bad usage or input,\n"
    "or the output could not be written, or stopped by SIGINT, SIGTERM or SIGHUP\n"
    "(no output is left behind).\n";

static int ParseNumber(const std::string& text, int32_t lowest, int32_t highest, int32_t* value) {
  // With nine digits at most, the largest number is 999999999, which fits in int32_t. Signs,
  // spaces and decimal points fail the digit test below: "007" gives 7, while "-5" and "+5" are
  // refused.
  if (text.empty() || text.size() > 9) return 0;
  for (char c : text) {
    if (!isdigit((unsigned char)c)) return 0;
  }
  const long number = strtol(text.c_str(), NULL, 10);
  if (number < lowest || number > highest) return 0;
  *value = (int32_t)number;
  return 1;
}

static int ParseSize(const std::string& text, int32_t* width, int32_t* height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return 0;
  // The split is at the first x, so "640x480x2" fails on "480x2". When the width is good and the
  // height bad, the width is already stored; the caller gives up in that case.
  return ParseNumber(text.substr(0, x), 1, 100000, width) && ParseNumber(text.substr(x + 1), 1, 100000, height);
}

// The match is exact, so "SSE2" is refused, and the family stays untouched when no name fits.
static int ParseFamily(const std::string& text, FamilyChoice* family) {
  static const struct {
    const char* name;
    FamilyChoice choice;
  } names[] = {{"x87", kChooseX87}, {"mmx", kChooseMmx}, {"sse2", kChooseSse2}, {"all", kChooseAll}};
  for (const auto& n : names) {
    if (text == n.name) {
      *family = n.choice;
      return 1;
    }
  }
  return 0;
}

static std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot in a folder's name does not count: "out.d/name" gives nothing, "a/b.GIF" gives "gif". A
  // name ending in a dot gives nothing either.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = (char)tolower((unsigned char)c);
  return extension;
}

static int DecideOutputKind(PreviewOptions* o, std::string* error) {
  if (o->output.empty()) {
    // Checking the families is worth a run without output; outputKind then stays as
    // PreviewOptions() set it. With --sheet a name is needed even so.
    if (o->family == kChooseAll && o->sheet == 0) return 1;
    *error = "no output: give -o OUT";
    return 0;
  }
  const bool folder = o->output.back() == '/';
  if (o->sheet != 0) {
    // Looks for the presence of an extension; whether ImageMagick writes that format is not asked
    // here.
    if (folder || LowerExtension(o->output).empty()) {
      *error = "--sheet writes one picture: OUT needs a file name with a picture extension, such as sheet.png";
      return 0;
    }
    o->outputKind = kSheetOutput;
    return 1;
  }
  const std::string extension = LowerExtension(o->output);
  if (folder) {
    o->outputKind = kFolderOutput;
  } else if (extension == "webp") {
    o->outputKind = kWebpOutput;
  } else if (extension == "gif") {
    o->outputKind = kGifOutput;
  } else {
    *error = "OUT must end in .webp, .gif or / (a folder of PNG frames), or use --sheet: " + o->output;
    return 0;
  }
  return 1;
}

int ParsePreviewOptions(int argc, const char* const* argv, PreviewOptions* o, std::string* error) {
  *o = PreviewOptions();
  std::string positional[2];
  int positionals = 0;
  bool optionsEnded = false;
  for (int a = 1; a < argc; ++a) {
    std::string arg = argv[a];
    // A lone "-" counts as a picture name, and so does whatever follows "--", which lets a name
    // begin with a dash.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      // Keeps the index below within the two entries of positional.
      if (positionals == 2) {
        *error = "more than two pictures given: " + arg;
        return 0;
      }
      positional[positionals++] = arg;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Help ends the parsing at once, so it works without pictures and ignores what follows, but an
    // error in an earlier argument still comes first.
    if (arg == "-h" || arg == "--help") {
      o->help = true;
      return 1;
    }
    std::string value;
    bool hasValue = false;
    const size_t equals = arg.find('=');
    // A long option may carry its value: "--options=a=b" splits at the first equals sign into
    // "--options" and "a=b". "-o=x" is not split and so is unknown, as is "--help=x".
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    static const char* const valued[] = {"-o", "--duration", "--fps", "--options", "--size", "--family", "--sheet"};
    bool known = false;
    for (const char* name : valued) known = known || arg == name;
    if (!known) {
      *error = "unknown option " + arg;
      return 0;
    }
    // hasValue tells "--size=", whose value is empty, from "--size", which takes the next
    // argument.
    if (!hasValue) {
      if (a + 1 >= argc) {
        *error = arg + " needs a value";
        return 0;
      }
      // Taken as it is, even when it looks like an option: "-o --fps" makes "--fps" the output
      // name. An option given twice keeps its later value.
      value = argv[++a];
    }
    if (arg == "-o") {
      o->output = value;
    } else if (arg == "--duration") {
      if (!ParseNumber(value, 0, kLongestDuration, &o->duration)) {
        *error = "bad duration \"" + value + "\": give whole milliseconds from 0 to 60000";
        return 0;
      }
    } else if (arg == "--fps") {
      if (!ParseNumber(value, 1, kHighestFrameRate, &o->fps)) {
        *error = "bad frame rate \"" + value + "\": give whole frames a second from 1 to 240";
        return 0;
      }
    } else if (arg == "--options") {
      o->optionsText = value;
    } else if (arg == "--size") {
      if (!ParseSize(value, &o->width, &o->height)) {
        *error = "bad size \"" + value + "\": give it as WIDTHxHEIGHT, such as 640x480";
        return 0;
      }
    } else if (arg == "--family") {
      if (!ParseFamily(value, &o->family)) {
        *error = "unknown family \"" + value + "\": x87, mmx, sse2 or all";
        return 0;
      }
    } else if (arg == "--sheet") {
      if (!ParseNumber(value, 2, 100000, &o->sheet)) {
        *error = "bad sheet size \"" + value + "\": give the number of frames, 2 or more";
        return 0;
      }
    }
  }
  if (positionals < 2) {
    *error = positionals == 0 ? "no pictures given: OLD and NEW are needed" : "only one picture given: NEW is missing";
    return 0;
  }
  o->oldPath = positional[0];
  o->newPath = positional[1];
  // Decided last, because --family and --sheet may come after -o.
  return DecideOutputKind(o, error);
}
