// The world the installer's own code runs in while a disc is checked: drive
// D: is the disc folder that is "in the drive" (read from the host, names
// matched without regard to case, as Windows does), the installer's current
// folder is its folder on that disc, drive C: is an in-memory installation
// that records what is made, the registry is in memory, message boxes are
// answered as a user who goes on would answer them, and the process's exit
// throws CheckExit, so a fatal end comes back to the checker.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "disc_source.h"
#include "file_system.h"
#include "host_files.h"
#include "processes.h"
#include "progress_window.h"
#include "shell_link.h"
#include "store.h"
#include "user_interface.h"

struct CheckExit {};

// What the world tells the checker while the installer's code runs in it.
class CheckObserver {
 public:
  virtual ~CheckObserver() {}
  virtual void FatalBox(const std::string& text) = 0;  // the box that comes before the exit
  virtual void ErrorBox(const std::string& text) = 0;  // a refusal or notice titled "インストールエラー"
  virtual void OtherBox(const std::string& text, const std::string& title) = 0;
  // The disc prompt asks for the next disc, but no folder was given for it.
  virtual void NoNextDisc(const std::string& prompt) = 0;
  // The probe after OK: whether it is on the disc taken out and on the one put in.
  virtual void Probe(const std::string& path, bool onCurrent, bool onNext, int nextDisc) = 0;
  // A disc folder listed for a copy, once per folder and disc, with the
  // folder on C: it is copied into (the last one the copy looked for).
  virtual void FolderListed(const std::string& path, const std::vector<HostEntry>& entries,
                            const std::string& destination) = 0;
  virtual void FolderCreated(const std::string& path) = 0;
  // A file of the installation copied a second time: its first name, the new one.
  virtual void FileWrittenAgain(const std::string& first, const std::string& again) = 0;
  virtual void ShortcutMade(const std::string& path) = 0;
  virtual void ControlFileOpened(const std::string& name) = 0;
  // A file copy the progress window could not start: the window would wait.
  virtual void CopyNotStarted(const std::string& source) = 0;
};

// What an installation did, in order.
struct PlanFile {
  std::string path;
  long long bytes;
  std::string source;  // the file copied, on the disc in drive D:
  int disc;            // that disc's number (discN), from 1
};
struct PlanShortcut {
  std::string path, target, folder;
};
struct Plan {
  std::vector<std::string> folders;
  std::vector<PlanFile> files;
  std::vector<std::string> prompts;
  std::vector<PlanShortcut> shortcuts;
  std::vector<std::pair<std::string, std::string>> record;  // name, value, in writing order
  std::vector<std::string> log;                             // the install log's lines
};

class CheckWorld : public FileSystem,
                   public Processes,
                   public UserInterface,
                   public Store,
                   public ShellLinks,
                   public ProgressWindow {
 public:
  // discs: the folders of the discs in order, in source; installerFolder:
  // the installer's folder on the first disc, relative to its root, in code
  // page 932 with a trailing backslash ("" at the root); programs: the Start
  // menu's Programs folder the registry names; userPrograms: the user's own
  // programs folder (ending in a backslash), which a standard user gets.
  CheckWorld(const std::vector<std::string>& discs, const std::string& installerFolder, const std::string& programs,
             const std::string& userPrograms, DiscSource* source, CheckObserver* observer);
  void Install();  // points every platform interface here

  // A fresh installation: the first disc in the drive, an empty drive C:
  // (bar the Windows, Program Files and Start-menu folders), a fresh registry.
  // standardUser: the installer runs as a user of Windows Vista or later
  // who may not write Program Files, so that its default destination is the
  // user's own programs folder; else as one who may.
  void NewInstallation(bool standardUser = false);
  // While set, a disc file the installation copies is measured, not read:
  // a second installation of the same files learns nothing from the bytes.
  void CountCopiesOnly(bool counted) { countOnly_ = counted; }
  DiscSource& source() { return *source_; }
  int disc() const { return disc_; }
  const Plan& plan() const { return plan_; }
  // The install log's lines as the installation left them.
  std::vector<std::string> LogLines(const std::string& logPath) const;
  // 1 when path is a file or folder the installation made or found on C:.
  bool InstalledExists(const std::string& path) const;
  // Total bytes of the files the installation copied.
  long long CopiedBytes() const;

  // The host path of a path on the disc in the drive (relative paths are in
  // the installer's folder); false when it is on no disc or does not exist.
  bool DiscPath(const std::string& path, std::string* host, bool* folder);
  std::string InstallerPath(const std::string& name) const { return "D:\\" + installerFolder_ + name; }

  // FileSystem
  PathState TestPath(const char* path) override;
  FileStream* Open(const char* path, OpenMode mode) override;
  int Read(FileStream* stream, void* buffer, int size) override;
  int Write(FileStream* stream, const void* data, int size) override;
  void Close(FileStream* stream) override;
  int CreateFolder(const char* path) override;
  int SetNormalAttributes(const char* path) override;
  int CopyFileOver(const char* from, const char* to) override;
  int CopyFileNew(const char* from, const char* to) override {
    return TestPath(to) == kPathMissing && CopyFileOver(from, to);
  }
  int DeleteFile(const char*) override { return 0; }
  int RemoveFolder(const char* path) override;
  int FileLength(const char* path, long* length) override;
  FolderSearch* FindFirst(const char* pattern, FoundEntry* entry) override;
  int FindNext(FolderSearch* search, FoundEntry* entry) override;
  void FindClose(FolderSearch* search) override;
  void CloseAllStreams() override {}
  int FlushToDisk(FileStream*) override { return 1; }
  int RenameFile(const char* from, const char* to) override;
  int CanRenameFileOver() override { return 1; }
  int RenameFileOver(const char* from, const char* to) override;
  int IsReparsePoint(const char*) override { return 0; }

  // Processes
  int GetModulePath(char* out, int size) override;
  int GetWindowsFolder(char* out, int size) override;
  int SetCurrentFolder(const char*) override { return 1; }
  void Pause(int) override {}
  int StartProgram(const ProgramStart&, StartedProgram*) override { return 0; }
  int RightsMayRefuse() override { return standardUser_; }
  int GetUserProgramsFolder(char* out, int size) override;
  void WaitForProgram(void*) override {}
  void CloseHandle(void*) override {}
  [[noreturn]] void ExitNow(int) override { throw CheckExit(); }
  [[noreturn]] void ExitNormally(int) override { throw CheckExit(); }
  int MutexExists(const char*) override { return 0; }
  void* CreateNamedMutex(const char*, int* existed) override {
    *existed = 0;
    return 0;
  }
  void ReleaseNamedMutex(void*) override {}

  // UserInterface
  int MessageBox(WindowHandle owner, const char* text, const char* title, unsigned type) override;

  // Store: one level of keys by whole path, enough for the record and the
  // Shell Folders value.
  int OpenKey(StoreKey key, const char* path, StoreKey* opened) override;
  int CreateKey(StoreKey key, const char* path, StoreKey* opened) override;
  int QueryValue(StoreKey key, const char* name, void* buffer, unsigned* size) override;
  int SetValue(StoreKey key, const char* name, unsigned type, const void* data, unsigned size) override;
  int DeleteValue(StoreKey key, const char* name) override;
  int QueryKeyInfo(StoreKey, unsigned*, unsigned*) override { return 0; }
  int DeleteKey(StoreKey, const char*) override { return 0; }
  void CloseKey(StoreKey) override {}

  // ShellLinks
  int CreateShortcut(const char* path, const char* target, const char* workingFolder) override;

  // ProgressWindow: the installer's own chunked copy, into the recording drive.
  int Run(const CopyRequest& request) override;

 private:
  struct Installed {
    std::string path;
    bool folder;
    bool copied;
    long long bytes;
    std::string content;  // kept for appended files only: the install log
  };
  struct Listing {
    std::vector<HostEntry> entries;
    std::map<std::string, size_t> byName;  // folded name -> first entry
  };
  enum Where { kNowhere, kOnDisc, kOnDriveC };

  Where Locate(const std::string& path, std::vector<std::string>* parts) const;
  const Listing* ListingOf(const std::string& hostFolder);
  bool ResolveOnDisc(int disc, const std::vector<std::string>& parts, std::string* host, bool* folder);
  static std::string Folded(const std::vector<std::string>& parts);
  std::string KeyOf(const std::string& path, Where* where) const;
  void AddInstalledFolder(const std::string& path);

  std::vector<std::string> discs_;
  std::string installerFolder_;
  std::string programs_, userPrograms_;
  DiscSource* source_;
  CheckObserver* observer_;
  bool standardUser_ = false, countOnly_ = false;
  int disc_ = 0;
  bool probeDue_ = false;
  bool copying_ = false;  // inside the progress window's copy
  std::string lastLookedFor_;  // the last path on C: tested
  std::map<std::string, Listing> listings_;       // host folder -> entries
  std::map<std::string, bool> listedForCopy_;     // disc + folded folder
  std::map<std::string, Installed> installed_;    // folded path on C: -> entry
  std::map<std::string, std::map<std::string, std::string>> keys_;  // folded key path -> values
  std::vector<std::string> keyNames_;            // StoreKey n-1 -> folded key path
  Plan plan_;
};

// Folds ASCII letters to upper case, stepping over double-byte characters.
std::string FoldedName(const std::string& name);
// Splits a code-page-932 path at its backslashes, stepping over double-byte
// characters; empty parts are dropped.
std::vector<std::string> PathParts(const std::string& path);
