// What the main dialog's messages do, apart from the window calls: the key
// paths, the installed state, and the three buttons' roads.
#pragma once
#include "user_interface.h"

// The few window operations the roads need; the Windows side is the dialog.
class MainDialogView {
 public:
  virtual ~MainDialogView() {}
  virtual void SetButtonStates(int installed) = 0;  // EnableWindow on the three buttons
  virtual void End(int result) = 0;                 // EndDialog
  virtual void EnableInput(int enabled) = 0;        // EnableWindow on the dialog
};

struct WindowPlace {
  int x, y, width, height;
};
enum { kMainDialogPlaces = 4 };  // the dialog (screen), then buttons 1001 to 1003 (client)
void MainDialogPlaces(int screenWidth, int screenHeight, WindowPlace places[kMainDialogPlaces]);

// BrandKeyPath and RecordKeyPath from bland and title; ends the program when
// the record key does not fit its 260 bytes.
void BuildRecordKeyPaths();
// Reads "exepath" into GameExePath: 1 when the game is installed.
int ReadInstalledState();
// The same when the dialog opens, after offering to take back an
// installation that was ended with its process (this process holds the
// single-instance mutex: no other installer is running it).
int InstalledStateAtOpen(WindowHandle dialog);

// Ends the program, before anything is installed, when the record key or
// the caption is too long for its install-log line (258 bytes).
void InstallButton(MainDialogView& view, WindowHandle dialog, int (*installGame)());
// The dialog procedure's result: false when nothing was started, the user
// was told and the dialog was ended. When the game starts, the process ends here.
int RunGameButton(MainDialogView& view, WindowHandle dialog);
void UninstallButton(MainDialogView& view, WindowHandle dialog);
// The uninstall's question, the uninstall, the installed-programs entry and
// the result's boxes, owned by owner; 1 when the game counts as not
// installed afterwards.
int UninstallRoad(WindowHandle owner);

// The uninstaller beside the game as the installed-programs list starts it
// (relaunched, SourcePath its own path in the game's folder): no main
// dialog, only the uninstall road, and only for the installation it lies in,
// from its own log whatever the record says. It refuses, and says so, only
// an installation whose log names another user's Start menu and not this
// user's; the record and the entry go with it unless the record names
// another installation of the title.
int RunListUninstaller();

// A WM_COMMAND with this whole wParam; the dialog procedure's result. Only
// the three buttons act, and while one of them runs (an installation, with
// its questions and copies) a command that reaches the dialog anyway starts
// nothing.
int MainDialogCommand(MainDialogView& view, WindowHandle dialog, unsigned long command, int (*installGame)());
// 1 while a button's command runs: the close box then does nothing either.
int MainDialogBusy();

// The program the run-time library's exec would take for path: path itself
// when its file name has an extension, else the first of path + .com, .exe,
// .bat, .cmd that exists. 0 when there is none.
int FindGameProgram(const char* path, char* found, int foundSize);
