/*
 * Puts the studio's name, version and icon into a copy of installer.exe, signs it if a certificate
 * is given, and plans the discs again around the result. The work is done by outside programs in a
 * scratch folder: the manifest is taken out and edited, a resource script is compiled, the
 * resources are set, and the signature follows. The caller's plan is replaced only at the very
 * end, so a failure or an interruption leaves it as it was. Signals are caught during the work and
 * looked at between the steps.
 */
#include "installer_identity.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <vector>

#include <Magick++.h>

#include "disc_output.h"
#include "programs_entry.h"
#include "shift_jis_text.h"

namespace fs = std::filesystem;

namespace {

struct Identity {
  std::string version;  // as given, "1.2"
  // Parts not given stay 0, so "1.2" becomes 1, 2, 0, 0.
  unsigned numbers[4] = {0, 0, 0, 0};
  std::string description, product, company, copyright;  // UTF-8
  std::string manifestName;
};

bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

// 1 to 4 numbers of 0 to 65535 with dots between, as FILEVERSION takes them.
bool ParseVersion(const std::string& text, unsigned numbers[4]) {
  int parts = 0;
  // Runs once more when at equals the size, so that an empty text or a dot at the end gives an
  // empty part and is refused.
  for (size_t at = 0; at <= text.size();) {
    size_t dot = text.find('.', at);
    std::string part = text.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
    // At most five digits keeps atoi well within an int; the range is checked after it.
    if (part.empty() || part.size() > 5 || parts == 4 || strspn(part.c_str(), "0123456789") != part.size())
      return false;
    unsigned value = (unsigned)atoi(part.c_str());
    if (value > 65535) return false;
    numbers[parts++] = value;
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
  return parts > 0;
}

// A text of the version information as a string of the resource script,
// in code page 932.
bool ScriptString(const std::string& key, const std::string& utf8, std::string* out, std::string* error) {
  for (unsigned char c : utf8)
    if (c < 0x20 || c == 0x7F) return Fail(error, key + " \"" + utf8 + "\" holds a control character");
  std::string escaped;
  // Escaped while still UTF-8: in code page 932 the second byte of a character can be 0x5C, the
  // backslash, and would be doubled by mistake.
  for (char c : utf8) escaped += c == '"' ? "\"\"" : c == '\\' ? "\\\\" : std::string(1, c);
  std::string cp932, why;
  if (!ShiftJisFromUtf8(escaped, &cp932, &why)) return Fail(error, key + " \"" + utf8 + "\": " + why);
  *out = "\"" + cp932 + "\"";
  return true;
}

bool MakeIdentity(const DiscDescription& d, Identity* id, std::string* error) {
  if (d.certificate.empty() != d.key.empty())
    return Fail(error, "certificate and private_key go together: a signature needs both");
  std::string bytes;
  // Read only to find an unreadable file before any tool is run; the bytes are not used, as the
  // signing tool gets the paths.
  if (!d.certificate.empty() && !ReadWholeFile(d.certificate, &bytes))
    return Fail(error, "the certificate " + d.certificate + " cannot be read");
  if (!d.key.empty() && !ReadWholeFile(d.key, &bytes)) return Fail(error, "the key " + d.key + " cannot be read");
  id->version = d.version.empty() ? "1.0" : d.version;
  if (!ParseVersion(id->version, id->numbers))
    return Fail(error, "version \"" + id->version + "\" must be one to four numbers (0 to 65535) with dots, as 1.2");
  id->description = d.description.empty() ? d.caption + " インストーラー" : d.description;
  id->product = d.caption;
  id->company = d.maker;
  id->copyright = d.copyright.empty() ? "Copyright (C) " + d.maker : d.copyright;
  // The programs list's key name: the installer's own, of ASCII letters,
  // digits and "._-" (and blanks, which a manifest's name may not hold).
  std::string bland, title, why;
  ShiftJisFromUtf8(d.bland, &bland, &why);
  ShiftJisFromUtf8(d.title, &title, &why);
  char key[kEntryKeyNameSize];
  ProgramsEntryKeyName(bland.c_str(), title.c_str(), key);
  id->manifestName = key;
  // A key name "ABC My Game" ends up as "ABC_My_Game.Installer".
  for (char& c : id->manifestName)
    if (c == ' ') c = '_';
  id->manifestName += ".Installer";
  return true;
}

// Runs a program in folder with its messages into the file said (and its
// output there too, unless output names a file of its own); true when it
// exits 0.
bool Run(const std::vector<std::string>& args, const std::string& folder, const std::string& said,
         const char* const* env, const std::string& output = "") {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Both files are opened before the chdir, so relative names count from the caller's folder.
    // The descriptors close on exec, but their copies on 1 and 2 stay open for the tool.
    int out = open(said.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out >= 0) dup2(out, 1), dup2(out, 2);
    int kept = output.empty() ? -1 : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Comes after the lines above, so that only the output moves to its own file and the messages
    // still go to said.
    if (kept >= 0) dup2(kept, 1);
    if (chdir(folder.c_str()) != 0) _exit(126);
    // The variables come as name and value in turn, ended by a nullptr, and are set in the child
    // alone.
    for (const char* const* e = env; e && *e; e += 2) setenv(e[0], e[1], 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Returns only when the program could not be started; the reason then lands in said. The child
    // leaves with _exit, so that the buffers and exit handlers it shares with the parent are not
    // run twice.
    execvp(argv[0], argv.data());
    fprintf(stderr, "%s: %s\n", argv[0], strerror(errno));
    _exit(127);
  }
  int status = 0;
  // A caught signal breaks the wait off. It is taken up again, so that no tool still works in the
  // scratch folder when it is removed.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives an empty text when the file cannot be read, so a message can be built either way.
std::string Said(const std::string& path) {
  std::string text;
  ReadWholeFile(path, &text);
  return text;
}

// Wine shows the host's root as drive Z:, so path must be absolute: /tmp/a becomes Z:\tmp\a.
std::string WindowsPath(const std::string& path) {
  std::string out = "Z:" + path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// The icon as a Windows icon file: an .ico as it is, any other picture
// made into one of 48, 32 and 16 pixels.
bool IconFile(const std::string& picture, const std::string& ico, std::string* error) {
  std::string ending = fs::u8path(picture).extension().string();
  for (char& c : ending) c = (char)tolower((unsigned char)c);
  std::string bytes;
  if (ending == ".ico") {
    if (!ReadWholeFile(picture, &bytes)) return Fail(error, "the icon " + picture + " cannot be read");
    // The length 4 is given because the text holds zero bytes, at the first of which a plain
    // literal would end.
    if (bytes.size() < 6 || bytes.compare(0, 4, std::string("\0\0\1\0", 4)) != 0)
      return Fail(error, "the icon " + picture + " is not a Windows icon file");
    return WriteFileBytes(ico, bytes, error);
  }
  try {
    Magick::Image image;
    image.read(picture);
    image.strip();
    // Makes ImageMagick write all three sizes into the one file.
    image.defineValue("icon", "auto-resize", "48,32,16");
    image.write("ico:" + ico);
  } catch (const Magick::Exception& e) {
    return Fail(error, "the icon " + picture + " cannot be made into an icon: " + e.what());
  }
  return true;
}

// The installer's own manifest with the studio's identity in it.
bool Manifest(const std::string& installer, const Identity& id, const std::string& folder, std::string* out,
              std::string* error) {
  std::string said = folder + "/wrestool.txt";
  // The manifest and the messages go to separate files. An empty manifest counts as a failure even
  // when the tool exits 0.
  if (!Run({"wrestool", "-x", "--raw", "--type=24", "--name=1", installer}, folder, said, nullptr,
           folder + "/shipped.manifest") ||
      !ReadWholeFile(folder + "/shipped.manifest", out) || out->empty())
    return Fail(error, "the installer's manifest cannot be read (wrestool, of icoutils): " + Said(said));
  std::smatch found;
  // Only the first assemblyIdentity is changed; later ones, such as those of dependencies, stay as
  // they are.
  std::regex element("<assemblyIdentity[^>]*>");
  if (!std::regex_search(*out, found, element)) return Fail(error, "the installer's manifest names no assemblyIdentity");
  char version[64];
  snprintf(version, sizeof version, "%u.%u.%u.%u", id.numbers[0], id.numbers[1], id.numbers[2], id.numbers[3]);
  // The match points into *out, so the element is edited as a copy and *out is assigned only when
  // the new text is complete.
  std::string identity = found.str();
  // The blank before name keeps the pattern from matching the end of a longer attribute name. The
  // new name holds no dollar sign, which a replacement text would treat specially.
  identity = std::regex_replace(identity, std::regex(" name=\"[^\"]*\""), " name=\"" + id.manifestName + "\"");
  identity = std::regex_replace(identity, std::regex(" version=\"[^\"]*\""), " version=\"" + std::string(version) + "\"");
  *out = found.prefix().str() + identity + found.suffix().str();
  return true;
}

bool ResourceScript(const Identity& id, bool icon, std::string* script, std::string* error) {
  std::string description, product, company, copyright, version;
  if (!ScriptString("description", id.description, &description, error) ||
      !ScriptString("caption", id.product, &product, error) || !ScriptString("maker", id.company, &company, error) ||
      !ScriptString("copyright", id.copyright, &copyright, error) ||
      !ScriptString("version", id.version, &version, error))
    return false;
  char numbers[64];
  // The fixed fields take all four numbers with commas, 1,2,0,0 for "1.2", while the strings show
  // the version as given.
  snprintf(numbers, sizeof numbers, "%u,%u,%u,%u", id.numbers[0], id.numbers[1], id.numbers[2], id.numbers[3]);
  // The languages the shipped installer gives them.
  std::string s = "LANGUAGE 9, 1\n";
  if (icon) s += "IDI_ICON1 ICON \"icon.ico\"\n";
  s += "1 24 \"manifest.xml\"\n";
  s += "LANGUAGE 17, 1\n";
  // The block name is the language 0411 and the code page in hexadecimal, 03A4 being 932; it has
  // to agree with the Translation value at the end.
  s += "1 VERSIONINFO\nFILEVERSION " + std::string(numbers) + "\nPRODUCTVERSION " + numbers +
       "\nFILEFLAGSMASK 0x3F\nFILEFLAGS 0\nFILEOS 0x40004\nFILETYPE 1\nFILESUBTYPE 0\nBEGIN\n"
       "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"041103A4\"\n    BEGIN\n"
       "      VALUE \"CompanyName\", " + company + "\n"
       "      VALUE \"FileDescription\", " + description + "\n"
       "      VALUE \"FileVersion\", " + version + "\n"
       "      VALUE \"LegalCopyright\", " + copyright + "\n"
       "      VALUE \"OriginalFilename\", \"installer.exe\"\n"
       "      VALUE \"ProductName\", " + product + "\n"
       "      VALUE \"ProductVersion\", " + version + "\n"
       "    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x0411, 932\n  END\nEND\n";
  *script = s;
  return true;
}

// Ctrl-C, a kill or a hang-up while the tools run: the step ends when they
// do (Wine's runner takes the terminal's signal too and ends at once), and
// its scratch folder goes with it.
volatile sig_atomic_t stopped = 0;
// Sets the flag and nothing more, as a signal handler may do little else.
void OnStop(int) { stopped = 1; }

// Holds the three signals for its lifetime and then gives back the handlers found before. Without
// SA_RESTART a signal breaks off a wait, which Run allows for. A started program gets the default
// actions back on exec, so the signals can still end it.
struct StopSignals {
  struct sigaction before[3];
  const int signals[3] = {SIGINT, SIGTERM, SIGHUP};
  StopSignals() {
    struct sigaction stop = {};
    stop.sa_handler = OnStop;
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &stop, &before[i]);
  }
  ~StopSignals() {
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &before[i], nullptr);
  }
};

// The scratch folder goes with it, however the step ends.
struct Scratch {
  std::string path;
  ~Scratch() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

}  // namespace

bool GiveInstallerIdentity(const DiscDescription& d, const std::string& game, bool iso, DiscPlan* plan,
                           std::string* error) {
  Identity id;
  if (!MakeIdentity(d, &id, error)) return false;
  StopSignals signals;
  stopped = 0;
  const char* temp = getenv("TMPDIR");
  // Declared after signals and so destroyed before it: the folder is removed while the signals are
  // still caught.
  Scratch scratch;
  scratch.path = std::string(temp && *temp ? temp : "/tmp") + "/discmake-identity.XXXXXX";
  // mkdtemp replaces the six X's in place, so scratch.path then names the real folder.
  if (!mkdtemp(&scratch.path[0])) {
    // Cleared so that the destructor has nothing to remove.
    scratch.path.clear();
    return Fail(error, std::string("no scratch folder for the installer's resources: ") + strerror(errno));
  }
  const std::string folder = scratch.path, program = folder + "/installer.exe";
  std::string manifest, script;
  // The order matters: wrestool reads the installer from its file, and the script names icon.ico
  // and manifest.xml, which must be there when it is compiled.
  if (!WriteFileBytes(program, plan->installer, error) || !Manifest(program, id, folder, &manifest, error) ||
      !WriteFileBytes(folder + "/manifest.xml", manifest, error) ||
      (!d.icon.empty() && !IconFile(d.icon, folder + "/icon.ico", error)) ||
      !ResourceScript(id, !d.icon.empty(), &script, error) ||
      !WriteFileBytes(folder + "/identity.rc", script, error))
    return false;

  std::string said = folder + "/said.txt";
  if (stopped) return Fail(error, "interrupted; nothing was written");
  // The file names are relative, as Run changes into the scratch folder first.
  if (!Run({"i686-w64-mingw32-windres", "-c", "932", "-O", "res", "-i", "identity.rc", "-o", "identity.res"}, folder,
           said, nullptr))
    return Fail(error, "windres (of the mingw-w64 toolchain) could not compile the installer's resources:\n" +
                           Said(said));
  // A console program: no display.
  const char* env[] = {"DEXO_WINE_DISPLAY", "none", nullptr};
  bool set = !stopped && Run({DEXO_WINE_RUN, DEXO_SET_RESOURCES, WindowsPath(program),
                              WindowsPath(folder + "/identity.res")},
                             folder, said, env);
  // Asked before set, so that a tool ended by the signal is reported as an interruption and not as
  // its own failure.
  if (stopped) return Fail(error, "interrupted; nothing was written");
  if (!set)
    return Fail(error, "the installer's resources could not be set (set_resources.exe under Wine):\n" + Said(said));
  // The signature last, over the finished program, at the fixed time (so
  // that the same input gives the same bytes) and without a time-stamp
  // server.
  std::string finished = program;
  if (!d.certificate.empty()) {
    // The signed program is a second file, and finished names whichever of the two is to be read
    // back.
    finished = folder + "/signed.exe";
    std::string when = std::to_string(FixedTime());
    bool signedOk = Run({"osslsigncode", "sign", "-certs", d.certificate, "-key", d.key, "-n", d.caption, "-h", "sha256",
                         "-time", when, "-in", program, "-out", finished},
                        folder, said, nullptr);
    if (stopped) return Fail(error, "interrupted; nothing was written");
    if (!signedOk) return Fail(error, "osslsigncode could not sign the installer:\n" + Said(said));
  }
  std::string stamped;
  if (!ReadWholeFile(finished, &stamped)) return Fail(error, "the installer with its resources cannot be read back");

  // The installer's size changed: the discs are laid out again around it.
  DiscPlan again;
  // Only the media and the installer are carried over. PlanDiscs builds everything else anew,
  // including the warnings, which would otherwise stand there twice.
  again.media = plan->media;
  again.installer = stamped;
  if (!PlanDiscs(d, game, iso, &again, error)) return false;
  *plan = std::move(again);
  return true;
}
