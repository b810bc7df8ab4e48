/*
 * Provides the storage behind the shared buffers, zero at process start; an entry is emptied by
 * zeroing its first name and target bytes, leaving the rest in place.
 */
#include "installer_state.h"

char SourcePath[kSourcePathSize];
char SourceFolder[kPathSize];
char SourceDrive[kSourceDriveSize];
char InstallFolder[kPathSize];
char ChosenOption[2];
char GameExePath[kPathSize];
char BrandKeyPath[kPathSize];
char RecordKeyPath[kPathSize];
char InstallLogPath[kPathSize];
ShortcutEntry ShortcutTable[kShortcutCount];
void* ModuleInstance;
WindowHandle MainDialogWindow;
WindowHandle OptionsDialogWindow;

void EmptyShortcutTable() {
  for (ShortcutEntry& entry : ShortcutTable) {
    entry.name[0] = 0;
    entry.target[0] = 0;
  }
}
