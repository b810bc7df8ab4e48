// Drives another process's windows from outside, as a user would: finds its
// windows by process and title, reads control texts, presses buttons.
// Control texts are read with the W messages: the A ones come back garbled
// across processes.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace driver {

// "/unix/path" -> "Z:\unix\path" (Wine's Z: drive is /).
std::string WindowsPath(const std::string& unixPath);
std::wstring Wide(const std::string& ansi);  // code page 932 -> UTF-16

struct Process {
  HANDLE handle = 0;
  DWORD id = 0;
  HANDLE thread = 0;  // kept only while started suspended
};

// CreateProcessW with the given command line and current folder.
Process Start(const std::wstring& application, const std::wstring& commandLine, const std::wstring& folder);
// The same, suspended until Resume: lets two processes start at one instant.
Process StartSuspended(const std::wstring& application, const std::wstring& commandLine,
                       const std::wstring& folder);
void Resume(Process& p);
// Opens a process found through one of its windows.
Process OfWindow(HWND window);
// Waits for the end; returns the exit code, or -1 on a time-out.
int WaitForExit(const Process& p, int timeoutMs = 20000);
void Close(Process& p);

// The first visible top-level window with this exact title, of the process
// (0: of any process but this one). Waits up to timeoutMs.
HWND WaitForWindow(const std::wstring& title, DWORD processId = 0, int timeoutMs = 20000);
std::vector<HWND> TopLevelWindows(DWORD processId);

// The visible top-level windows of other processes, their titles and the
// text of a message box, in UTF-8: what the screen shows when a wait failed.
std::string DescribeScreen();

std::wstring Text(HWND window);  // "<not answering>" when its thread does not answer
// A top-level window's title as the title bar and the taskbar show it, read
// without a message: WM_GETTEXT passes every procedure that subclassed the
// window, and one subclassed through the ANSI functions (tapwatch.dll's)
// hands the text on in the system's code page.
std::wstring Title(HWND window);
// The first visible top-level window of the process (0: of any other) with
// this title, read so. Waits up to timeoutMs.
HWND WaitForTitle(const std::wstring& title, DWORD processId = 0, int timeoutMs = 20000);
std::wstring MessageBoxText(HWND box);  // the static with id 0xFFFF
// Posts BM_CLICK to the control: the click is handled in the window's own
// thread, so a modal box it opens does not block the driver.
void Click(HWND dialog, int controlId);
void Close(HWND window);  // WM_CLOSE, as the close box

// The command line another process was started with, read from its
// process parameters.
std::wstring CommandLineOf(const Process& p);
std::wstring ImagePathOf(const Process& p);

bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Copies a folder with its subfolders; the first file that failed, or "".
std::string CopyTree(const std::string& from, const std::string& to);
// A text value below HKEY_CURRENT_USER, or "<no key>" / "<no value>".
std::string RegistryValue(const char* key, const char* name);
std::string ReadFileBytes(const std::string& path);

// The same read through the wide functions, whatever code page the system
// has: what a program that speaks UTF-16 gets. A value that is no text
// comes back as "<not a text>".
std::wstring RegistryText(HKEY root, const std::wstring& key, const std::wstring& name);
bool SetRegistryText(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value);
bool Exists(const std::wstring& path);
// The names in a folder (without "." and ".."), sorted; empty when it is missing.
std::vector<std::wstring> FolderNames(const std::wstring& folder);
// The texts of a dialog's child windows of this class ("Button", "Static",
// ...), in their order.
std::vector<std::wstring> ChildTexts(HWND dialog, const wchar_t* className);
// The items of a combo box's list.
std::vector<std::wstring> ComboItems(HWND combo);
std::string Utf8(const std::wstring& text);

}  // namespace driver

namespace driver {
// The current folder of another process, ending in a backslash.
std::wstring CurrentFolderOf(const Process& p);
}  // namespace driver

namespace driver {
// The full paths of the modules loaded in another process.
std::vector<std::string> ModulePathsOf(const Process& p);
}  // namespace driver
