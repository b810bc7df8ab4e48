// Driving the real installer from outside, started from the disc in D:\ as
// a user would: its main dialog, its boxes, its log.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "windows_driver.h"

namespace driver {

// The sample disc's caption, and where its installation is recorded.
const wchar_t kCaption[] = L"浅葱の記憶";
const char kRecordKey[] = "software\\Hoshiyomi\\AsagiNoKioku";
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

enum InstallerControl {
  kInstall = 1001, kRunGame = 1002, kUninstall = 1003,
  kStart = 1005, kOptions = 1007, kDestination = 1008, kBrowse = 1009,
};

// Starts D:\installer.exe in D:\ and waits for the disc process to end; the
// copy's main dialog (titled caption) and its process, or 0.
HWND OpenMainDialog(const std::wstring& caption, Process* copy);

// Starts D:\installer.exe in D:\ and answers with OK the box titled title
// that this very process shows; the box's text (or "<no box>"), and the
// process's exit code in *exitCode.
std::wstring StartFromDiscAndAnswer(const std::wstring& title, int* exitCode);

// Waits for the box of the process, presses the button and waits until it
// is gone; the box's text, or "<no box>".
std::wstring Answer(const std::wstring& title, int button, DWORD processId);

// "1" or "0" for each control's IsWindowEnabled, read from outside.
std::string Enabled(HWND dialog, std::initializer_list<int> ids);
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// Starts hold_file.exe (built at the Unix path holdFileExe) on path and waits
// until the file is in use: an open that shares everything is refused. A
// process without a handle when that does not happen.
Process HoldFile(const std::string& holdFileExe, const std::string& path);

// The visible top-level windows of the process with this title.
int CountWindows(DWORD processId, const std::wstring& title);
// The titles of the process's visible top-level windows, read without
// sending the window a message (its thread may be busy copying).
std::vector<std::wstring> WindowTitles(DWORD processId);
// The same in UTF-8, for failure messages.
std::string Titles(DWORD processId);

// The installation record under HKEY_CURRENT_USER\key, as an installation
// leaves it: "gamedir" and "exepath"; false when the key cannot be made.
bool WriteRecord(const char* key, const char* gamedir, const char* exepath);

// Starts a programs-list entry's UninstallString as the list does: the
// whole text as a command line, no program name apart, in the system folder.
Process StartAsTheListDoes(const std::wstring& command);
// Empties drive D: (the folder wine-run.sh maps it to), as when the disc is
// taken out; false when that did not happen.
bool TakeTheDiscOut();

// The entry the sample disc's installation makes in the installed-programs list.
const wchar_t kProgramsEntry[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hoshiyomi_AsagiNoKioku";

// A text file's CR LF lines.
std::vector<std::string> FileLines(const std::string& path);

}  // namespace driver
