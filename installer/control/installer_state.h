// The process-wide buffers through which the installer's parts hand data to
// each other. Each is filled by one part and read by the others.
#pragma once
#include "user_interface.h"

enum {
  kPathSize = 260,        // at most 259 characters and the zero byte
  kSourcePathSize = 256,
  kSourceDriveSize = 100,
  kShortcutCount = 5,
};

extern char SourcePath[kSourcePathSize];    // the disc program's full path
extern char SourceFolder[kPathSize];        // its folder, ending in a backslash
extern char SourceDrive[kSourceDriveSize];  // its drive root, ending in a backslash
extern char InstallFolder[kPathSize];       // the installation folder, ending in a backslash
extern char ChosenOption[2];                // '0' to '9'
extern char GameExePath[kPathSize];
extern char BrandKeyPath[kPathSize];        // "software\" + bland
extern char RecordKeyPath[kPathSize];       // "software\" + bland + "\" + title
extern char InstallLogPath[kPathSize];

struct ShortcutEntry {
  char name[kPathSize];
  char target[kPathSize];
};
extern ShortcutEntry ShortcutTable[kShortcutCount];
// Every name and target empty: at process start and before each installation.
void EmptyShortcutTable();

// The argument with which the installed-programs list starts the uninstaller
// that the installation keeps in kUninstallerFolder of the game's folder.
#define kUninstallArgument "/uninstall"
#define kUninstallerFolder "uninst"

extern void* ModuleInstance;
extern WindowHandle MainDialogWindow;
extern WindowHandle OptionsDialogWindow;
