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

// Where the interpreter stands in FileListBuffer. Process-wide, so that a run
// that ended at a fatal error can be looked at, and carried on by a checker
// that catches that end.
struct FileListCursor {
  int at;         // the next byte to read
  int shortcuts;  // shortcut statements carried out
};
extern FileListCursor FileListRun;

// The steps of RunFileList: the header (sets GameExePath and puts the cursor
// behind it), then one statement at a time from the cursor: 1 carried out,
// 0 broken off (as RunFileList's 0), -1 the list has ended.
void RunFileListHeader();
int RunFileListStatement(WindowHandle owner);
