// The install options dialog "IDD_INSTSUBDLG": what its messages do to the
// process-wide buffers and which questions it asks, apart from the window
// calls, which a view stands for.
#pragma once
#include "user_interface.h"

enum {
  kNotesSize = 50000,  // bytes of comment.txt shown
  kFileListCount = 10, // filelist0.txt to filelist9.txt
};

struct WindowRect {
  int left, top, right, bottom;
};

// The window operations the dialog needs; the Windows side is the dialog
// window and its controls.
class OptionsDialogView {
 public:
  virtual ~OptionsDialogView() {}
  virtual WindowHandle Window() = 0;
  virtual WindowRect Rect() = 0;                           // GetWindowRect
  virtual int ScreenWidth() = 0;                           // GetSystemMetrics(SM_CXSCREEN)
  virtual int ScreenHeight() = 0;                          // GetSystemMetrics(SM_CYSCREEN)
  virtual void Move(int x, int y, int width, int height) = 0;  // MoveWindow, no repaint
  virtual void SetTitle(const char* text) = 0;
  virtual void SetItemText(int id, const char* text) = 0;
  virtual void GetItemText(int id, char* out, int size) = 0;
  virtual void ClearOptions() = 0;                          // CB_RESETCONTENT
  virtual void AddOption(const char* text) = 0;             // CB_ADDSTRING
  virtual void SelectOption(int index) = 0;                 // CB_SETCURSEL
  virtual int SelectedOption() = 0;                         // CB_GETCURSEL
  virtual void Repaint() = 0;                               // UpdateWindow
  // The shell's folder picker owned by the dialog; 1 with the picked folder's
  // file-system path in out (260 bytes), 0 when cancelled or the pick has none.
  virtual int PickFolder(char* out) = 0;
  virtual void End(int result) = 0;                         // EndDialog
  virtual void EnableInput(int enabled) = 0;                // EnableWindow on the dialog
};

// WM_INITDIALOG: records the window, centres it, sets the title, derives
// SourceDrive and SourceFolder, shows the default destination, the notes and
// one option per file list, and selects the first.
void OpenOptionsDialog(OptionsDialogView& view);
// A click on Browse.
void BrowseForInstallFolder(OptionsDialogView& view);
// The steps of Start before the chosen file list runs: confirms or creates
// the folder, sets InstallFolder and ChosenOption, reads the list into
// FileListBuffer, creates the empty install log and takes the caller's step
// (SetBeforeFileList). 1 when the list is ready
// to run; 0 when the user was refused or said no: the dialog goes back to the
// user. disccheck runs these same steps.
int BeginInstallation(OptionsDialogView& view);
// A click on Start: confirms or creates the folder and, once the user agreed,
// runs the chosen file list and ends the dialog with 1. A refusal leaves the
// dialog open. The dialog takes no input from the click on; a refusal gives
// it back.
void StartInstallation(OptionsDialogView& view);
// A step of the caller's at the end of BeginInstallation, while the disc the
// installer started from is still in the drive (0: none).
void SetBeforeFileList(void (*step)());

// A WM_COMMAND with this whole wParam: Browse or Start. While one of them
// runs, a command that reaches the dialog anyway (posted, or from a box's
// message loop) does nothing.
void OptionsDialogCommand(OptionsDialogView& view, unsigned long command);
// 1 while a command runs: the close box then does nothing either.
int OptionsDialogBusy();

// The number a size word stands for: an optional sign and the leading digits.
int DecimalValue(const char* word);

// How InstallGame runs the dialog: the real one on Windows, a script in tests.
class OptionsDialog {
 public:
  virtual ~OptionsDialog() {}
  // Runs it modally without an owner: 1 when the installation ran through,
  // 0 when the user closed it.
  virtual int Run() = 0;
};

OptionsDialog& CurrentOptionsDialog();
void UseOptionsDialog(OptionsDialog* dialog);
