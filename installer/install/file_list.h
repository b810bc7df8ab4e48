// The file list of the chosen install option: a header, then copy, shortcut
// and change statements.
#pragma once
#include "user_interface.h"

enum { kFileListSize = 65536 };

// The list read whole in text mode, followed by a zero byte; filled by the
// install options dialog.
extern char FileListBuffer[kFileListSize + 1];

// Carries out the list in FileListBuffer: sets GameExePath, fills
// ShortcutTable, copies the folders and asks for disc changes in message
// boxes owned by the owner window. 1 when the list ran to its end; 0 when the
// user broke off at a disc change or a copy was broken off. Errors in the
// text end the program.
int RunFileList(WindowHandle owner);
