// disccheck [--root DISC_ROOT] [--programs FOLDER] [--media M] [--plan] [--json]
//           INSTALLER_FOLDER [NEXT_DISC_ROOT ...]
// Checks a disc's control files and layout with the installer's own code.
// Exit code: 0 no errors (warnings allowed), 1 errors, 2 could not run.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "disc_check.h"
#include "disc_media.h"
#include "host_files.h"
#include "report.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: disccheck [--root DISC_ROOT] [--programs FOLDER] [--media M] [--plan] [--json] INSTALLER_FOLDER\n"
    "                 [NEXT_DISC_ROOT ...]\n"
    "  INSTALLER_FOLDER  the folder that holds the installer and its control files\n"
    "  --root DISC_ROOT  the disc's root, when the installer is in a subfolder of it\n"
    "  NEXT_DISC_ROOT    the roots of the next discs, in the order the change statements ask for them\n"
    "  --programs FOLDER the Start menu's Programs folder the shortcut paths are measured in\n"
    "                    (default C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs)\n"
    "  --media M         each disc must fit on M: cd650, cd700, dvd5, dvd9 or a byte count\n"
    "  --plan            also show what an installation of each option would do\n"
    "  --json            the report as JSON\n"
    "exit code: 0 no errors (warnings allowed), 1 errors, 2 could not run\n";

// The report reaches its reader whole, or the run failed: a full disk or a
// closed pipe must not pass for a clean disc.
bool WriteOut(const std::string& text) {
  // fwrite may leave the text in the stream's buffer, so a full disk can show up only at fflush;
  // both results count.
  return fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0 && !ferror(stdout);
}

// Returns the exit code for "could not run", so that main can report and leave in one statement.
int Fail(const std::string& why) {
  fputs(ConsoleText("disccheck: " + why + "\n").c_str(), stderr);
  return 2;
}

// Yields the absolute path with links and ".." resolved. main compares the installer's folder with
// the disc's root purely by their text, which works only when both have this form.
bool Folder(const std::string& utf8, fs::path* path) {
  std::error_code error;
  fs::path p = fs::u8path(utf8);
  if (!fs::is_directory(p, error)) return false;
  *path = fs::canonical(p, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, media, programs = "C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
  bool plan = false, json = false;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    std::string a = ArgumentAsUtf8(argv[i]);
    if (a == "--help" || a == "-h") {
      return WriteOut(kUsage) ? 0 : Fail("cannot write the usage to standard output");
    }
    // The next argument is taken as the value whatever it looks like, even "--plan". When one of
    // these options comes last, the test fails and it ends up below as an unknown option.
    if ((a == "--root" || a == "--programs" || a == "--media") && i + 1 < argc) {
      (a == "--root" ? root : a == "--media" ? media : programs) = ArgumentAsUtf8(argv[++i]);
    } else if (a == "--plan") {
      plan = true;
    } else if (a == "--json") {
      json = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is not an option and goes on to the folders.
      fputs(kUsage, stderr);
      return Fail("unknown option " + a);
    } else {
      // Order matters: the first folder is the installer's, the others are the next discs' roots.
      folders.push_back(a);
    }
  }
  if (folders.empty()) {
    fputs(kUsage, stderr);
    return 2;
  }

  fs::path installer, disc;
  if (!Folder(folders[0], &installer)) return Fail("no such folder: " + folders[0]);
  // Without --root the installer's folder is itself the disc's root, and the relative path below
  // becomes ".".
  if (root.empty()) disc = installer;
  else if (!Folder(root, &disc)) return Fail("no such folder: " + root);
  // With the disc at /d, an installer at /d/a/b gives "a/b", while one at /e gives "../e" and is
  // refused. The result is empty when no relative path exists, as between two Windows drives.
  fs::path inside = installer.lexically_relative(disc);
  if (inside.empty() || *inside.begin() == "..") return Fail("the installer's folder is not on the disc " + root);

  CheckRequest request;
  if (!media.empty()) {
    DiscMedia m;
    std::string why;
    if (!ParseDiscMedia(media, &m, &why)) return Fail(why);
    request.media = m.name;
    request.capacity = m.capacity;
  }
  // The disc with the installer must be first, since installerFolder is relative to discs[0]; the
  // next discs follow in command-line order.
  request.discs.push_back(disc.u8string());
  for (size_t i = 1; i < folders.size(); ++i) {
    fs::path next;
    if (!Folder(folders[i], &next)) return Fail("no such folder: " + folders[i]);
    request.discs.push_back(next.u8string());
  }
  // Rebuilds the path with the backslashes the installer's world uses: "a/b" becomes "a\b\". For
  // "." nothing is added, and the empty string stands for the root.
  for (const fs::path& part : inside) {
    if (part == ".") continue;
    std::string name;
    // A '?' in place of a character would name a different folder, so the run stops here instead
    // of checking a wrong path.
    if (!Cp932FromUtf8(part.u8string(), &name)) return Fail("the installer's folder has a name code page 932 lacks");
    request.installerFolder += name + "\\";
  }
  if (!Cp932FromUtf8(programs, &request.programs)) return Fail("the Programs folder has a name code page 932 lacks");

  CheckReport report;
  CheckDisc(request, &report);
  // Only the text report is converted for the console; the JSON is written just as ReportJson
  // returns it, whatever the console's code page.
  std::string out = json ? ReportJson(report, plan) : ConsoleText(ReportText(report, plan));
  if (!WriteOut(out)) return Fail(std::string("cannot write the report to standard output: ") + strerror(errno));
  // Warnings do not change the exit code, and neither does the form of the report.
  return report.errors ? 1 : 0;
}
