#include "disc_check.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <set>

#include "code_page.h"
#include "dib_file.h"
#include "disc_media.h"
#include "file_list.h"
#include "folder_copy.h"
#include "format_path.h"
#include "install_game.h"
#include "install_log.h"
#include "install_run.h"
#include "install_settings.h"
#include "installer_state.h"
#include "log_line_check.h"
#include "main_dialog_logic.h"
#include "messages.h"
#include "options_dialog.h"
#include "create_path.h"
#include "resources.h"
#include "script_reader.h"
#include "record_key_names.h"
#include "start_menu_names.h"
#include "text_encoding.h"
#include "text_file.h"
#include "windows_names.h"

namespace {

const long long kMegabyte = 1048576;
const int kLoggedTextLimit = kPathSize - 2;  // a log line's text behind its one-byte marker

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // A longer text is cut to 2047 bytes and stays terminated.
  char text[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The argument a message made from a format with one %s was filled with;
// false when the message was not made from that format.
bool FilledFrom(const std::string& message, const char* format, std::string* argument) {
  const char* hole = strstr(format, "%s");
  if (!hole) {
    // A format without a hole has to equal the whole message, and its argument is empty.
    argument->clear();
    return message == format;
  }
  // With the format "No %s here", the message "No a.txt here" has the prefix "No ", the suffix "
  // here" and the argument "a.txt".
  std::string prefix(format, hole - format), suffix(hole + 2);
  // The length is tested first so that prefix and suffix cannot overlap in a short message, which
  // would make the argument's length negative.
  if (message.size() < prefix.size() + suffix.size() || message.compare(0, prefix.size(), prefix) != 0 ||
      message.compare(message.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  *argument = message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
  return true;
}

// path in code page 932: its bytes are what counts.
std::string TooLong(const std::string& path, int limit) {
  // A path of 262 bytes with a limit of 259 reads "it is 262 bytes, 3 more than the 259 it may
  // have".
  return Format("it is %d bytes, %d more than the %d it may have", (int)path.size(), (int)path.size() - limit,
                limit);
}

// One English sentence for each message the installer can end with; %s
// stands for the message's own argument.
std::string Explain(const std::string& message) {
  struct Known {
    const char* format;
    std::function<std::string(const std::string&)> explain;
  };
  static const Known known[] = {
      {kMsgInstallTxtOpen, [](const std::string&) { return "install.txt is not in the installer's folder."; }},
      {kMsgNoCaption, [](const std::string&) { return "install.txt has no caption statement."; }},
      {kMsgNoMaker, [](const std::string&) { return "install.txt has no maker statement."; }},
      {kMsgNoTitleOrBland, [](const std::string&) { return "install.txt lacks its title or its bland statement."; }},
      {kMsgStringExpected,
       [](const std::string&) { return "A double-quoted string must stand here, and something else does."; }},
      {kMsgStringUnclosed,
       [](const std::string&) { return "This string is not closed on its line (or the file ends inside it)."; }},
      {kMsgCommaExpected, [](const std::string&) { return "A comma must stand here."; }},
      {kMsgArrowExpected, [](const std::string&) { return "The arrow -> of a copy statement must stand here."; }},
      {kMsgValueTooLong,
       [](const std::string& keyword) {
         return "The value of the " + Utf8(keyword) + " statement is longer than its field holds.";
       }},
      {kMsgKeyPathTooLong,
       [](const std::string&) {
         std::string key = Format("software\\%s\\%s", InstallSettings.bland, InstallSettings.title);
         return "The record key software\\<bland>\\<title> must fit an install-log line: " +
                TooLong(key, kLoggedTextLimit) + ".";
       }},
      {kMsgNoFileList0, [](const std::string&) { return "filelist0.txt is not in the installer's folder."; }},
      {kMsgCannotOpen, [](const std::string& path) { return "The file " + Utf8(path) + " cannot be opened."; }},
      {kMsgCopyFailed, [](const std::string&) { return "A copy of this statement cannot be done."; }},
      {kMsgPathTooLong, [](const std::string& path) { return "The path " + Utf8(path) + " is too long: " + TooLong(path, kPathSize - 1) + "."; }},
      {kMsgStartMenuFolderTooLong,
       [](const std::string& path) {
         return "The Start-menu folder " + Utf8(path) + " is too long for its install-log line (" +
                TooLong(path, kLoggedTextLimit) + "): no shortcut is made.";
       }},
      {kMsgShortcutTooLong,
       [](const std::string& path) {
         return "The shortcut " + Utf8(path) + " is too long (" + TooLong(path, kPathSize - 1) + "): it is left out.";
       }},
      {kMsgTooManyShortcuts, [](const std::string&) { return "A file list may have at most five shortcut statements."; }},
      {kMsgFileListError,
       [](const std::string&) {
         return "A statement that begins with s or c must be a shortcut or change statement, and a shortcut's name "
                "must be a plain name (no drive, no . or .. part, no wildcard).";
       }},
      {kMsgDestinationOutside,
       [](const std::string& folder) {
         return "The destination " + Utf8(folder) +
                " is not a folder below the installation folder (it has a drive, a . or .. part, or a leading or "
                "doubled backslash).";
       }},
      {kMsgFileListStringTooLong, [](const std::string&) { return "A string or word of a file list may have at most 259 bytes."; }},
      {kMsgSourceInaccessible,
       [](const std::string& folder) { return "The source folder " + Utf8(folder) + " is not on the disc in the drive."; }},
      {kMsgSubfolders,
       [](const std::string&) { return "The source folder holds a subfolder, and the installer copies none."; }},
      {kMsgTooManyFiles, [](const std::string& folder) { return "The source folder " + Utf8(folder) + " holds more than 65,536 files."; }},
      {kMsgCannotReadFile, [](const std::string& path) { return "The file " + Utf8(path) + " cannot be read to its end."; }},
      {kMsgCannotCreateFile, [](const std::string& path) { return "The file " + Utf8(path) + " cannot be written."; }},
      {kMsgNotAbsolute,
       [](const std::string&) {
         return "The default destination with the title behind it is no folder an uninstall would accept (a \".\" "
                "or \"..\" part, a wildcard, a \"/\" or a \":\" in the bland or the title); the installer refuses it.";
       }},
      {kMsgCreateFolderFailed,
       [](const std::string& folder) { return "The installation folder " + Utf8(folder) + " cannot be made."; }},
      {kMsgLogCannotCreate, [](const std::string&) { return "The install log cannot be written."; }},
      {kMsgStartMenuName,
       [](const std::string& statement) {
         return "The " + statement +
                " of install.txt cannot name one Start-menu folder (it is empty, holds a backslash or another "
                "character Windows refuses in a name, is a device name such as CON, or ends in a dot or a blank): the "
                "installer refuses it at Start.";
       }},
      {kMsgRecordKeyName,
       [](const std::string& statement) {
         return "The " + statement +
                " of install.txt cannot name a registry key (it is empty, begins or ends with a backslash or holds "
                "two together, holds a control character, or a lead byte that makes no character): the installer "
                "refuses it at Start.";
       }},
      {kMsgCopyOntoLog,
       [](const std::string& file) {
         return "The disc file " + Utf8(file) +
                " would be copied onto the install log, which the uninstall needs, or onto instlog.new or instlog.old "
                "beside it, which the uninstall takes for what a broken-off rewrite of the log left: the "
                "installation ends at this statement.";
       }},
  };
  for (const Known& k : known) {
    std::string argument;
    if (FilledFrom(message, k.format, &argument)) return k.explain(argument);
  }
  return "The installer ends here with this message.";
}

// The format a message of the installer's was made from, when it names a
// path (what the same fault says in another folder); else the message.
std::string MessageKind(const std::string& utf8) {
  for (const char* format : {kMsgPathTooLong, kMsgCannotOpen, kMsgSourceInaccessible, kMsgCannotReadFile,
                             kMsgCannotCreateFile, kMsgCreateFolderFailed, kMsgShortcutTooLong,
                             kMsgStartMenuFolderTooLong, kMsgFolderNotWritable}) {
    std::string argument;
    if (FilledFrom(utf8, Utf8(format).c_str(), &argument)) return Utf8(format);
  }
  return utf8;
}

unsigned LittleEndian(const std::string& bytes, size_t at, int count) {
  unsigned v = 0;
  for (int i = count - 1; i >= 0; --i) v = v << 8 | (unsigned char)bytes[at + i];
  return v;
}

// Why the installer's bitmap reader refuses a title picture, from its first
// bytes: what the file is instead, or which field it cannot show.
std::string WhyNoTitlePicture(const std::string& front, long long length) {
  if (front.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "it is a PNG picture, not a Windows bitmap (only its name is .bmp)";
  if (front.compare(0, 3, "\xFF\xD8\xFF") == 0) return "it is a JPEG picture, not a Windows bitmap (only its name is .bmp)";
  if (front.compare(0, 4, "GIF8") == 0) return "it is a GIF picture, not a Windows bitmap (only its name is .bmp)";
  if (front.compare(0, 2, "BM") != 0) return "it does not begin with \"BM\" as a Windows bitmap file does";
  if (front.size() < 54) return Format("it is %lld bytes, too short for a bitmap's headers", length);
  unsigned header = LittleEndian(front, 14, 4);
  if (header != 40 && header != 52 && header != 56 && header != 108 && header != 124)
    return Format("its info header is %u bytes, which the reader does not know (it takes 40, 52, 56, 108 and 124)",
                  header);
  int width = (int)LittleEndian(front, 18, 4), height = (int)LittleEndian(front, 22, 4);
  unsigned bits = LittleEndian(front, 28, 2), compression = LittleEndian(front, 30, 4);
  static const char* const kCompressions[] = {"", "RLE8", "RLE4", "bit fields", "JPEG", "PNG"};
  if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32)))
    return Format("its pixels are %s-compressed, which the reader does not take: save it uncompressed",
                  compression < 6 ? kCompressions[compression] : Format("type %u", compression).c_str());
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Format("it has %u bits a pixel, which the reader does not take", bits);
  if (width <= 0 || height == 0) return Format("its size is %d x %d pixels", width, height);
  return Format("it is %lld bytes, shorter than its headers say its colours and pixels take", length);
}

// Reads a file of the disc for the title-picture reader.
class FileDibSource : public DibSource {
 public:
  // The file stays the caller's: CheckTitlePicture opens it and closes it.
  explicit FileDibSource(FILE* f) : f_(f) {}
  unsigned Read(void* buffer, unsigned size) override { return (unsigned)fread(buffer, 1, size, f_); }
  // Measures by seeking to the end and back, so a read that follows goes on where the last one
  // stopped. A failed ftell gives 0.
  unsigned long long Length() override {
    long at = ftell(f_);
    fseek(f_, 0, SEEK_END);
    long length = ftell(f_);
    fseek(f_, at, SEEK_SET);
    return length < 0 ? 0 : (unsigned long long)length;
  }

 private:
  FILE* f_;
};

class DiscCheck : public CheckObserver, public OptionsDialog, public OptionsDialogView, public MainDialogView {
 public:
  DiscCheck(const CheckRequest& request, CheckReport* report)
      : request_(request), report_(report), world_(request.discs, request.installerFolder, request.programs, request.userPrograms,
               request.source, this) {}

  void Check();

  // CheckObserver
  void FatalBox(const std::string& text) override { fatalText_ = text; }
  void ErrorBox(const std::string& text) override;
  void OtherBox(const std::string& text, const std::string& title) override;
  void NoNextDisc(const std::string& prompt) override;
  void Probe(const std::string& path, bool onCurrent, bool onNext, int nextDisc) override;
  void FolderListed(const std::string& path, const std::vector<HostEntry>& entries,
                    const std::string& destination) override;
  void FolderCreated(const std::string& path) override;
  void FileWrittenAgain(const std::string& first, const std::string& again) override {
    if (caseTwinsAt_.count(statement_)) return;  // the listing has said so already
    // The world matches the two by folded key, so if the strings are not equal they can differ
    // only in the case of ASCII letters.
    if (first == again)
      Add(kWarning, statement_, "", "The file " + Utf8(again) + " is copied a second time: the later copy replaces the earlier.");
    else
      Add(kError, statement_, "",
          "The files " + Utf8(first) + " and " + Utf8(again) +
              " differ only in case: Windows holds one of them only, and the later replaces the earlier.");
  }
  void ShortcutMade(const std::string& path) override;
  void ControlFileOpened(const std::string& name) override {
    // The installer opens the lists itself, so this is where the place moves to the list being
    // read; without it, a fault in one list's header would be shown under the file entered before.
    if (strncmp(name.c_str(), "filelist", 8) == 0) Enter(name, FileListBuffer);
  }
  void CopyNotStarted(const std::string& source) override;

  // OptionsDialog: the dialog as a user who takes the default destination
  // and this option would run it.
  int Run() override;

  // OptionsDialogView
  WindowHandle Window() override { return 0; }
  WindowRect Rect() override { return WindowRect{0, 0, 100, 100}; }
  int ScreenWidth() override { return 1024; }
  int ScreenHeight() override { return 768; }
  void Move(int, int, int, int) override {}
  void SetTitle(const char*) override {}
  void SetItemText(int id, const char* text) override {
    if (id == IDC_DESTINATION) destination_ = text;
  }
  void GetItemText(int, char* out, int size) override { snprintf(out, size, "%s", destination_.c_str()); }
  void ClearOptions() override { entries_.clear(); }
  void AddOption(const char* text) override { entries_.push_back(text); }
  void SelectOption(int) override {}
  int SelectedOption() override { return option_; }
  void Repaint() override {}
  int PickFolder(char*) override { return 0; }
  void End(int) override {}
  void EnableInput(int) override {}
  // MainDialogView
  void SetButtonStates(int) override {}

 private:
  void Enter(const std::string& file, const char* buffer) {
    file_ = file;
    buffer_ = buffer;
    statement_ = -1;
  }
  void EnterShortcutPlace(const std::string& text);
  void Add(Severity severity, int offset, const std::string& message, const std::string& explanation);
  bool Guard(const std::function<void()>& f);
  void Fatal(const std::string& text, int offset);
  int Resync(int from) const;
  void CheckInstallTxt();
  void CheckOption(int number);
  void RunStatements();
  void CheckInstalledTargets(OptionResult* result);
  void CheckTitlePicture();
  void CheckNotes();
  void CheckInstallerProgram();
  void CheckEncodings();
  void CheckCapacity();
  void CheckSizeWord(int at, const std::string& word);

  CheckRequest request_;
  CheckReport* report_;
  CheckWorld world_;
  std::set<std::string> seen_;
  std::set<std::string> firstUserSaw_;  // seen_ without digits, as the first user's installations found them
  std::set<int> caseTwinsAt_;  // statements whose source folder holds names that differ only in case

  std::string file_;  // the control file being read, code page 932
  const char* buffer_ = 0;
  int statement_ = -1;  // offset in buffer_ of the statement being carried out
  std::string fatalText_;
  // Where Guard placed the last fatal end; RunStatements looks for the next statement from here.
  int faultOffset_ = -1;
  // Whether that end came from a position in the text being read, rather than from carrying out a
  // statement already read.
  bool faultInText_ = false;

  int option_ = 0;
  std::string destination_;  // the destination field: the default one
  std::vector<std::string> entries_;
  std::string* endsWith_ = 0;  // the first fatal end of the road being checked
  std::vector<int> shortcutPlaces_;
  bool noNextDisc_ = false;
  bool copyNotStarted_ = false;
  bool directXOffered_ = false;
  bool completing_ = false;
  bool dialogRan_ = false;
  bool standardUser_ = false;  // the options run again as a user who may not write Program Files
  const char* readingKeyword_ = 0;  // the install.txt statement being read
  std::string listedFolder_;        // the source folder listed last, and its subfolders
  std::vector<std::string> listedSubfolders_;
};

void DiscCheck::Add(Severity severity, int offset, const std::string& message, const std::string& explanation) {
  Diagnostic d{severity, Utf8(file_), 0, 0, message, explanation};
  if (buffer_ && offset >= 0) {
    d.line = 1;
    d.column = 1;
    for (int i = 0; i < offset && buffer_[i];) {
      int n = CharacterLength(buffer_ + i);
      if (buffer_[i] == '\n') {
        ++d.line;
        d.column = 1;
      } else {
        ++d.column;
      }
      i += n;
    }
  }
  std::string key = Format("%d|%s|%d|%d|", severity, d.file.c_str(), d.line, d.column) + message + "|" + explanation;
  // What the standard user meets as the first did, in another folder or by
  // other byte counts, is no news.
  std::string same = Format("%d|%s|%d|%d|", severity, d.file.c_str(), d.line, d.column) +
                     (message.empty() ? explanation : MessageKind(message));
  const std::string userPrograms = Utf8(request_.userPrograms);
  for (size_t at; standardUser_ && (at = same.find(userPrograms)) != std::string::npos;)
    same.replace(at, userPrograms.size(), "C:\\Program Files\\");
  same.erase(std::remove_if(same.begin(), same.end(), [](char c) { return c >= '0' && c <= '9'; }), same.end());
  if (standardUser_ && firstUserSaw_.count(same)) return;
  if (!standardUser_) firstUserSaw_.insert(same);
  if (!seen_.insert(key).second) return;
  if (standardUser_)
    d.explanation += " (So it is for a user of Windows Vista or later who may not write Program Files: the "
                     "installer's default destination is then the user's own programs folder " +
                     Utf8(request_.userPrograms) + Utf8(InstallSettings.bland) + "\\.)";
  if (severity == kError) ++report_->errors;
  if (severity == kWarning) ++report_->warnings;
  report_->diagnostics.push_back(d);
}

void DiscCheck::Fatal(const std::string& text, int offset) {
  std::string message = Utf8(text);
  std::string keyword, explanation = Explain(text);
  // Not the reader's own refusal: a caption that fits its field but not its log line.
  if (!faultInText_ && FilledFrom(text, kMsgValueTooLong, &keyword))
    explanation = "The caption must fit an install-log line behind its marker: " +
                  TooLong(InstallSettings.caption, kLoggedTextLimit) + ".";
  if (text == kMsgNoTitleOrBland && readingKeyword_)
    explanation = std::string("install.txt has no ") + readingKeyword_ + " statement.";
  if (text == kMsgSubfolders && !listedSubfolders_.empty()) {
    std::string names;
    for (size_t i = 0; i < listedSubfolders_.size(); ++i)
      names += (i ? (i + 1 == listedSubfolders_.size() ? " and " : ", ") : "") + listedSubfolders_[i];
    explanation = "The source folder " + listedFolder_ + " holds the subfolder" +
                  (listedSubfolders_.size() > 1 ? "s " : " ") + names +
                  ", and the installer copies none: a folder is copied flat, so each subfolder needs a copy "
                  "statement of its own.";
  }
  Add(kError, offset, message, explanation);
  if (endsWith_ && endsWith_->empty()) *endsWith_ = message;
}

// Runs the installer's code; a fatal end is recorded at its place and
// false returned.
bool DiscCheck::Guard(const std::function<void()>& f) {
  // Cleared before each run, so a fault position or text left by an earlier run cannot be taken
  // for this one's.
  ScriptFaultAt = 0;
  fatalText_.clear();
  // Guards nest: an exit inside Run is caught by the innermost one, and the installer code that
  // called Run goes on with its return value. Exceptions other than CheckExit pass through.
  try {
    f();
    return true;
  } catch (const CheckExit&) {
    size_t size = buffer_ == ScriptBuffer ? sizeof ScriptBuffer : sizeof FileListBuffer;
    // ScriptFaultAt may be null or point into the other buffer. Only inside the current one does
    // subtracting give an offset; otherwise the statement being carried out is the best place
    // known.
    faultInText_ = buffer_ && ScriptFaultAt >= buffer_ && ScriptFaultAt < buffer_ + size;
    faultOffset_ = faultInText_ ? (int)(ScriptFaultAt - buffer_) : statement_;
    Fatal(fatalText_, faultOffset_);
    // The process would have ended; the names of a folder half listed go.
    FreeFolderNameTable();
    return false;
  }
}

// After a statement that could not be read: the next line that begins like
// a statement (a quote, "shortcut" or "change"), or -1.
int DiscCheck::Resync(int from) const {
  const char* text = FileListBuffer;
  // Starts behind the next line break, so the line at fault is always left, even when from is its
  // first byte. In "x\n  \"A\"" a search from 0 finds the break at 1, skips two blanks and returns
  // 4. With -1 it starts from the top and passes over the first line.
  const char* line = strchr(text + (from < 0 ? 0 : from), '\n');
  while (line) {
    const char* p = line + 1;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '"' || strncmp(p, "shortcut", 8) == 0 || strncmp(p, "change", 6) == 0) return (int)(p - text);
    line = strchr(p, '\n');
  }
  return -1;
}

// Which shortcut statement a path or text of the completion comes from (it
// names the shortcut's file or target); else the main shortcut's install.txt.
void DiscCheck::EnterShortcutPlace(const std::string& text) {
  // Both limits are needed: an option that broke off may have noted fewer places than the table
  // has rows.
  for (int i = 0; i < kShortcutCount && i < (int)shortcutPlaces_.size(); ++i) {
    const ShortcutEntry& e = ShortcutTable[i];
    if (!e.name[0]) continue;
    // The leading backslash makes the name match from its start, so "Game" is not found in
    // "\MyGame.lnk".
    if (text.find(std::string("\\") + e.name + ".lnk") != std::string::npos ||
        text.find(std::string("\\") + e.target) != std::string::npos) {
      Enter(Format("filelist%d.txt", option_), FileListBuffer);
      // Has to follow Enter, which sets statement_ back to -1.
      statement_ = shortcutPlaces_[i];
      return;
    }
  }
  Enter("install.txt", ScriptBuffer);
}

void DiscCheck::ErrorBox(const std::string& text) {
  // Without its title or bland the installer has ended before Start: the
  // destination it would refuse is no fault of its own.
  if (text == kMsgNotAbsolute && (!InstallSettings.title[0] || !InstallSettings.bland[0])) return;
  std::string argument;
  if (completing_) EnterShortcutPlace(FilledFrom(text, kMsgShortcutTooLong, &argument) ? argument : "");
  Add(kError, statement_, Utf8(text), Explain(text));
}

void DiscCheck::ShortcutMade(const std::string& path) {
  EnterShortcutPlace(path);
  std::vector<std::string> parts = PathParts(path);
  // Only the last part, the shortcut's own file name, is tested here; FolderCreated tests folders
  // as they are made.
  std::string fault = parts.empty() ? "" : WindowsNameFault(parts.back(), true);
  if (!fault.empty())
    Add(kError, statement_, "", "The shortcut " + Utf8(path) + " cannot be saved by Windows: " + fault + ".");
}

void DiscCheck::OtherBox(const std::string&, const std::string& title) {
  // The box is known by its title alone. CheckInstalledTargets turns the flag into a line about
  // the option.
  if (title == kTitleDirectXConfirm) directXOffered_ = true;
}

void DiscCheck::NoNextDisc(const std::string& prompt) {
  noNextDisc_ = true;
  // disc() counts from 0 and people count from 1: with disc() 0 in the drive, the disc asked for
  // is number 2.
  Add(kError, statement_, "",
      Format("The change statement asks for disc %d (\"%s\"), but no folder was given for it: the rest of the list "
             "is not checked.",
             world_.disc() + 2, Utf8(prompt).c_str()));
}

// nextDisc counts from 0, so it is also the everyday number of the disc taken out: with nextDisc
// 1, the prompt came with disc 1 in and asks for disc 2. Both faults can hold for one probe, and
// then both are reported.
void DiscCheck::Probe(const std::string& path, bool onCurrent, bool onNext, int nextDisc) {
  std::string p = Utf8(path);
  if (onCurrent)
    Add(kWarning, statement_, "",
        Format("The probe file %s is on disc %d already, so the prompt goes on at once, even before disc %d is in.",
               p.c_str(), nextDisc, nextDisc + 1));
  if (!onNext)
    Add(kError, statement_, "",
        Format("The probe file %s is not on disc %d, so its prompt would never let the installation go on.", p.c_str(),
               nextDisc + 1));
}

void DiscCheck::FolderListed(const std::string& path, const std::vector<HostEntry>& entries,
                             const std::string& destination) {
  std::map<std::string, std::string> byFolded;
  std::string folder = Utf8(path), disc = Format(" (disc %d)", world_.disc() + 1);
  listedFolder_ = folder;
  listedSubfolders_.clear();
  for (const HostEntry& e : entries)
    if (e.folder) listedSubfolders_.push_back(ShownUtf8(e.host));
  for (const HostEntry& e : entries) {
    // Every file's destination, not only the first the copy stops at.
    std::string installed = destination + e.name;
    if (!e.folder && installed.size() >= kPathSize) {
      std::string message = Format(kMsgPathTooLong, installed.c_str());
      Add(kError, statement_, Utf8(message), Explain(message));
    }
    std::string fault = WindowsNameFault(e.name, e.inCodePage);
    // Which character, as the host names it: one code page 932 lacks, or
    // one Windows would write as another (U+2212 as the full-width minus).
    if (!e.inCodePage && !FirstCharacterNotInCp932(e.host).empty())
      fault = "its character " + FirstCharacterNotInCp932(e.host) +
              " is not in code page 932 as Windows reads it back, so the installer could not open it";
    if (!fault.empty())
      Add(kError, statement_, "", "The name " + folder + ShownUtf8(e.host) + disc + " cannot be held by Windows: " + fault + ".");
    auto twin = byFolded.emplace(FoldedName(e.name), e.host);
    if (!twin.second) caseTwinsAt_.insert(statement_);
    if (!twin.second)
      Add(kError, statement_, "",
          "The names " + folder + ShownUtf8(twin.first->second) + " and " + ShownUtf8(e.host) + disc +
              " differ only in case: Windows holds one of them only.");
  }
}

void DiscCheck::FolderCreated(const std::string& path) {
  std::vector<std::string> parts = PathParts(path);
  if (parts.empty()) return;
  std::string fault = WindowsNameFault(parts.back(), true);
  if (!fault.empty())
    Add(kError, statement_, "", "The folder " + Utf8(path) + " cannot be made by Windows: " + fault + ".");
}

// Takes the place of Fatal for this case, as the explanation can name the file. The flag stops
// RunStatements from adding its general message for the same failure.
void DiscCheck::CopyNotStarted(const std::string& source) {
  copyNotStarted_ = true;
  std::string message = Utf8(kMsgCopyFailed);
  Add(kError, statement_, message,
      "The file " + Utf8(source) +
          " cannot be opened: its copy stops there, and the installation ends.");
  if (endsWith_ && endsWith_->empty()) *endsWith_ = message;
}

void DiscCheck::CheckInstallTxt() {
  Enter("install.txt", ScriptBuffer);
  endsWith_ = &report_->runEndsWith;
  memset(&InstallSettings, 0, sizeof InstallSettings);
  if (Guard(LoadInstallTxt)) {
    for (const SettingStatement& statement : kSettingStatements) {
      readingKeyword_ = statement.keyword;
      // A value cut off by its fatal end is not terminated: it is taken as empty.
      if (!Guard([&] { ReadSettingStatement(statement); })) statement.value[0] = 0;
    }
    readingKeyword_ = 0;
  } else {
    ScriptBuffer[0] = 0;
  }
  // As the main dialog opens: the record key and the caption must fit their log lines.
  Guard(BuildRecordKeyPaths);
  // The key as the installer would build it, cut to its buffer: the check
  // goes on with the paths it names.
  if (!RecordKeyPath[0])
    snprintf(RecordKeyPath, sizeof RecordKeyPath, "%s",
             Format("software\\%s\\%s", InstallSettings.bland, InstallSettings.title).c_str());
  endsWith_ = 0;
}

int DiscCheck::Run() {
  dialogRan_ = true;
  // A bland or title install.txt could not give is reported already: a
  // stand-in, before the default destination is made of them, lets the rest
  // be checked.
  if (!report_->runEndsWith.empty())
    for (char* value : {InstallSettings.bland, InstallSettings.title})
      if (!IsRecordKeyName(value)) snprintf(value, kSettingSize, "_");
  // As the dialog opens: the source paths, the default destination, the
  // notes and every list's header.
  Enter("filelist0.txt", 0);
  Guard([&] { OpenOptionsDialog(*this); });
  // Start with the default destination and this option: the dialog's own
  // steps, whose questions the world answers with yes.
  Enter("install.txt", ScriptBuffer);
  // A caption or maker install.txt could not give is reported already: a
  // stand-in lets the rest be checked as if the installation had gone on.
  if (!report_->runEndsWith.empty())
    for (char* value : {InstallSettings.caption, InstallSettings.maker})
      if (!IsFolderName(value)) snprintf(value, kSettingSize, "_");
  int ready = 0;
  if (!Guard([&] { ready = BeginInstallation(*this); }) || !ready) return 0;
  // The check goes on past a fatal end, where the installer would roll back and end.
  EndInstallRun();
  Enter(Format("filelist%d.txt", option_), FileListBuffer);
  RunStatements();
  Enter("install.txt", ScriptBuffer);
  completing_ = true;
  return 1;
}

// Carries out the list statement by statement as the installer would, but goes on after a fatal
// end wherever a next statement can be found, so that one run shows as many faults as it can.
// FileListRun.at is the shared reading position: the installer's code moves it on, and this loop
// sets it by hand after a fault.
void DiscCheck::RunStatements() {
  const char* text = FileListBuffer;
  statement_ = -1;
  if (!Guard(RunFileListHeader)) {
    int next = Resync(faultOffset_);
    if (next < 0) return;
    FileListRun.at = next;
  }
  for (;;) {
    // The start and its first character are taken before the statement runs, because running it
    // moves FileListRun.at.
    int start = FileListRun.at + SkipBlanks(text + FileListRun.at);
    statement_ = start;
    char kind = text[start];
    int result = 0;
    // The observer methods set these while the statement runs, so they must not carry over from
    // the one before.
    noNextDisc_ = copyNotStarted_ = false;
    const bool ran = Guard([&] { result = RunFileListStatement(0); });
    // One place for each shortcut the statement added: a refused one adds none.
    if (kind == 's' && (int)shortcutPlaces_.size() < FileListRun.shortcuts) shortcutPlaces_.push_back(start);
    if (ran) {
      // A negative result means no further statement was recognised, 0 that the statement failed,
      // and anything else that it was done. A zero byte at start is the proper end of the list and
      // needs no warning.
      if (result < 0) {
        if (text[start] != 0)
          Add(kWarning, start, "",
              "The list ends here, as a statement must begin with a quote, \"shortcut\" or \"change\": nothing from "
              "here on is read.");
        return;
      }
      if (result == 0) {
        if (noNextDisc_) return;
        // Fatal is called directly because the installer returned 0 here instead of ending. A copy
        // that could not start has been reported already.
        if (!copyNotStarted_) Fatal(kMsgCopyFailed, start);
      }
      continue;
    }
    // A statement read whole (its folder could not be copied) is passed; one
    // that could not be read is left at the next line that looks like one.
    if (faultInText_ || FileListRun.at <= start || fatalText_ == kMsgTooManyShortcuts ||
        fatalText_ == kMsgFileListError) {
      // After a fault in the text the search begins at the fault, which may lie on a later line
      // than the statement's start.
      int next = Resync(faultInText_ ? faultOffset_ : start);
      // Covers both no further statement (-1) and a place not beyond this one, so the loop cannot
      // run the same statement twice.
      if (next <= start) return;
      FileListRun.at = next;
    }
  }
}

void DiscCheck::CheckInstalledTargets(OptionResult* result) {
  char name[32];
  snprintf(name, sizeof name, "filelist%d.txt", result->number);
  Enter(name, FileListBuffer);
  int header = SkipBlanks(FileListBuffer);
  if (GameExePath[0]) {
    char found[kPathSize];
    if (!FindGameProgram(GameExePath, found, sizeof found))
      Add(kError, header, "",
          "The option's program " + Utf8(GameExePath) +
              " is not among the files this option copies: Run game would start nothing.");
    else if (!world_.InstalledExists(GameExePath))
      Add(kWarning, header, "",
          "The main shortcut points at " + Utf8(GameExePath) + ", which is not installed; only Run game finds " +
              Utf8(found) + ".");
  }
  for (int i = 0; i < FileListRun.shortcuts && i < (int)shortcutPlaces_.size(); ++i) {
    const ShortcutEntry& e = ShortcutTable[i];
    if (!e.name[0]) continue;
    std::string target = std::string(InstallFolder) + e.target;
    if (!world_.InstalledExists(target))
      Add(kWarning, shortcutPlaces_[i], "",
          "The shortcut's target " + Utf8(target) + " is not among the files this option copies.");
  }
  // The size the option list shows against what the option copies.
  char optionName[kPathSize], size[kPathSize];
  int sizeAt = header;
  if (Guard([&] {
        int at = header + ReadQuoted(FileListBuffer + header, optionName, kPathSize, kMsgFileListStringTooLong);
        at += ExpectComma(FileListBuffer + at);
        at += SkipBlanks(FileListBuffer + at);
        ReadWord(FileListBuffer + at, size, kPathSize, kMsgFileListStringTooLong);
        sizeAt = at;
      })) {
    CheckSizeWord(sizeAt, size);
    long long declared = DecimalValue(size);
    if (declared * kMegabyte < result->copiedBytes)
      Add(kWarning, header, "",
          Format("The option declares %lld MB, but copies %lld bytes (%.1f MB).", declared, result->copiedBytes,
                 (double)result->copiedBytes / kMegabyte));
  }
  Enter("", 0);
  std::string host;
  bool folder = false;
  bool setUpOnDisc = world_.DiscPath("\\DirectX\\dxsetup.exe", &host, &folder) && !folder;
  if (directXOffered_)
    Add(kInfo, -1, "",
        Format("After option %d, DirectX\\dxsetup.exe on disc %d is offered.", result->number, world_.disc() + 1));
  else if (!result->endsWith.empty())
    Add(kInfo, -1, "",
        Format("Option %d's installation ends before it completes, so no DirectX set-up is offered after it%s.",
               result->number,
               setUpOnDisc ? Format(" (disc %d, in the drive then, has DirectX\\dxsetup.exe)", world_.disc() + 1).c_str()
                           : ""));
  else if (!setUpOnDisc)
    Add(kInfo, -1, "",
        Format("After option %d, disc %d is in the drive and has no DirectX\\dxsetup.exe: no DirectX set-up is "
               "offered.",
               result->number, world_.disc() + 1));
}

void DiscCheck::CheckOption(int number) {
  OptionResult result;
  result.number = number;
  result.endsWith = report_->runEndsWith;
  world_.NewInstallation(standardUser_);
  GameExePath[0] = 0;
  memset(&FileListRun, 0, sizeof FileListRun);
  shortcutPlaces_.clear();
  caseTwinsAt_.clear();
  directXOffered_ = completing_ = false;
  option_ = number;
  endsWith_ = &result.endsWith;
  // The main dialog's Install button: the options dialog, the completion
  // (log lines, shortcuts, record), then the DirectX offer.
  Enter("install.txt", ScriptBuffer);
  dialogRan_ = false;
  // A fatal end before the options dialog opens: the rest is checked as if
  // the installation had gone on.
  if (!Guard([&] { InstallButton(*this, 0, InstallGame); }) && !dialogRan_) Guard([] { InstallGame(); });
  completing_ = false;
  endsWith_ = 0;
  result.entry = number < (int)entries_.size() ? Utf8(entries_[number]) : Format("filelist%d.txt", number);
  result.copiedBytes = world_.CopiedBytes();
  CheckInstalledTargets(&result);
  if (standardUser_) return;
  result.plan = world_.plan();
  result.plan.log = world_.LogLines(InstallLogPath);
  report_->options.push_back(result);
}

// The option list shows the number the size word begins with; whatever
// stands behind it (a unit, a fraction) is dropped without a word.
void DiscCheck::CheckSizeWord(int at, const std::string& word) {
  size_t digits = 0;
  while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9') ++digits;
  if (digits > 0 && digits == word.size()) return;
  Add(kWarning, at, "",
      Format("The size word \"%s\" is not a whole number of megabytes in digits alone: the option list shows "
             "\"%dMb\" from it.",
             Utf8(word).c_str(), DecimalValue(word.c_str())));
}

void DiscCheck::CheckInstallerProgram() {
  Enter("installer.exe", 0);
  std::string host;
  bool folder;
  if (!world_.DiscPath("installer.exe", &host, &folder) || folder)
    Add(kError, -1, "",
        "There is no installer.exe beside the control files on disc 1: the disc has no installer to start.");
}

// Each disc against the media it goes on, counted as its image lays it out.
void DiscCheck::CheckCapacity() {
  if (request_.media.empty()) return;
  Enter("", 0);
  for (size_t i = 0; i < request_.discs.size(); ++i) {
    long long used = world_.source().Space(request_.discs[i]);
    if (used < 0)
      Add(kError, -1, "", Format("Disc %d cannot be read whole to measure it.", (int)i + 1));
    else if (used > request_.capacity)
      Add(kError, -1, "",
          Format("Disc %d takes %lld bytes on its image, %lld more than the media holds (%s: %lld bytes): it does "
                 "not fit.",
                 (int)i + 1, used, used - request_.capacity, request_.media.c_str(), request_.capacity));
    else
      Add(kInfo, -1, "",
          Format("Disc %d takes %lld bytes on its image, of the %lld the media holds (%s).", (int)i + 1, used,
                 request_.capacity, request_.media.c_str()));
  }
}

// Control files the installer reads byte for byte as code page 932.
void DiscCheck::CheckEncodings() {
  std::vector<std::string> names = {"install.txt", "comment.txt"};
  for (int n = 0; n < kFileListCount; ++n) names.push_back(Format("filelist%d.txt", n));
  for (const std::string& name : names) {
    std::string host;
    bool folder;
    if (!world_.DiscPath(name, &host, &folder) || folder) continue;
    FILE* f = world_.source().Open(host);
    if (!f) continue;
    std::string text;
    char chunk[65536];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    fclose(f);
    EncodingFault fault;
    if (!FindCp932Fault(text, &fault)) continue;
    Enter(name, 0);
    Diagnostic d{kError, name, fault.line, fault.column, "",
                 name + " is not in Shift-JIS (code page 932): the bytes " + fault.bytes +
                     " are no character of it" +
                     (fault.looksLike.empty() ? "" : "; the file looks like " + fault.looksLike) +
                     ". The installer reads every byte as Shift-JIS: save it in Shift-JIS."};
    ++report_->errors;
    report_->diagnostics.push_back(d);
  }
}

void DiscCheck::CheckTitlePicture() {
  Enter("installer.bmp", 0);
  std::string host;
  bool folder;
  if (!world_.DiscPath("installer.bmp", &host, &folder) || folder) {
    Add(kWarning, -1, "", "There is no installer.bmp: the main dialog's picture area stays blank.");
    return;
  }
  FILE* f = world_.source().Open(host);
  if (!f) {
    Add(kWarning, -1, "", "installer.bmp cannot be opened: the main dialog's picture area stays blank.");
    return;
  }
  FileDibSource source(f);
  DibFile dib;
  bool loaded = false;
  if (ReadDibFront(source, &dib)) {
    std::vector<char> bits(dib.imageSize);
    loaded = ReadDibPixels(source, dib, bits.data());
    FreeDibInfo(&dib);
  }
  if (!loaded) {
    long long length = (long long)source.Length();
    std::string front(64, '\0');
    fseek(f, 0, SEEK_SET);
    front.resize(fread(&front[0], 1, front.size(), f));
    fclose(f);
    Add(kWarning, -1, "",
        "installer.bmp is not a picture the installer's reader takes (" + WhyNoTitlePicture(front, length) +
            "): the main dialog's picture area stays blank.");
    return;
  }
  fclose(f);
  if (dib.width < 256 || dib.rows < 256)
    Add(kWarning, -1, "",
        Format("installer.bmp is %d x %d pixels: the rest of the 256 x 256 area shows the dialog's background.",
               dib.width, dib.rows));
  else if (dib.width > 256 || dib.rows > 256)
    Add(kWarning, -1, "",
        Format("installer.bmp is %d x %d pixels: only its top-left 256 x 256 pixels are shown.", dib.width, dib.rows));
}

void DiscCheck::CheckNotes() {
  Enter("comment.txt", 0);
  std::string host;
  bool folder;
  if (!world_.DiscPath("comment.txt", &host, &folder) || folder) {
    Add(kInfo, -1, "", "There is no comment.txt: the options dialog's notes stay empty.");
    return;
  }
  // Stays 0 if the length cannot be had, and then no warning is given.
  long length = 0;
  world_.FileLength("comment.txt", &length);
  if (length > kNotesSize)
    Add(kWarning, -1, "", Format("comment.txt has %ld bytes: only its first 50,000 are shown.", length));
}

void DiscCheck::Check() {
  world_.Install();
  world_.CountCopiesOnly(request_.measureCopies);
  UseOptionsDialog(this);
  snprintf(SourcePath, sizeof SourcePath, "%s", world_.InstallerPath("installer.exe").c_str());
  CheckEncodings();
  CheckInstallTxt();

  // The options dialog as it opens: the list of options, each list's header.
  std::string dialogEnds;
  endsWith_ = &dialogEnds;
  Enter("filelist0.txt", 0);
  Guard([&] { OpenOptionsDialog(*this); });
  endsWith_ = 0;
  if (report_->runEndsWith.empty()) report_->runEndsWith = dialogEnds;

  int count = 0;
  while (count < kFileListCount && PathExists(Format("filelist%d.txt", count).c_str())) ++count;
  for (int n = count + 1; n < kFileListCount; ++n) {
    std::string name = Format("filelist%d.txt", n);
    if (PathExists(name.c_str())) {
      Enter(name, 0);
      Add(kWarning, -1, "", Format("filelist%d.txt is never offered: filelist%d.txt is missing.", n, count));
    }
  }
  for (int n = 0; n < count; ++n) CheckOption(n);
  // Again as a user who may not write Program Files (Windows Vista and
  // later, unelevated): the installer's default destination is then the
  // user's own programs folder, whose longer paths may not fit. Only what
  // this finds anew is reported; the copies are measured, not read again.
  standardUser_ = true;
  world_.CountCopiesOnly(true);
  for (int n = 0; request_.asStandardUser && n < count; ++n) CheckOption(n);
  world_.CountCopiesOnly(request_.measureCopies);
  standardUser_ = false;
  // The picture, the notes and the installer are on the first disc, which
  // is in the drive when the installer starts.
  world_.NewInstallation();
  CheckInstallerProgram();
  CheckTitlePicture();
  CheckNotes();
  CheckCapacity();
}

}  // namespace

// Adds to the report without clearing it, so the caller should pass a fresh one.
void CheckDisc(const CheckRequest& request, CheckReport* report) {
  DiscCheck check(request, report);
  check.Check();
}
