// The whole installation behind the main dialog's Install button: the options
// dialog, in which the game is copied, then the log lines, the Start-menu
// folder and shortcuts, and the record, written last.
#pragma once

// 1 when the game was installed; 0 when the user closed the options dialog,
// in which case nothing was written.
int InstallGame();

// One shortcut file at path pointing at target, starting in InstallFolder.
// 1 when the link object could save itself; InstallGame ignores it.
int CreateShortcut(const char* path, const char* target);

// After an uninstall that left part of the installation (a file in use):
// puts the uninstaller beside the game back, logged, when it went with the
// rest, so that the installed-programs entry, which stays, still works.
// Its picture is the one HoldUninstallerPicture read before the uninstall.
void KeepUninstaller();

// Before an uninstall: reads the picture of the uninstaller beside the game
// (its uninst\installer.bmp), which the uninstall deletes, so that
// KeepUninstaller can put that one back rather than whatever lies in the
// current folder. A picture larger than kHeldPictureSize is not kept.
enum { kHeldPictureSize = 1 << 20 };
void HoldUninstallerPicture();
