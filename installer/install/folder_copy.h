// Copies the files of one disc folder into one folder of the installation,
// logging what it creates.
#pragma once

enum { kFolderNameLimit = 65536 };

// The names of the source folder's files, listed whole before the first copy.
// Heap copies; empty outside a CopyFolder call.
struct FolderNames {
  char* names[kFolderNameLimit];
  int count;
};
extern FolderNames FolderNameTable;

void FreeFolderNameTable();

// Copies every file (not the subfolders) of the source folder into the
// destination folder; both end in a backslash. A missing destination is
// created and logged as a folder line. 1 when every file was copied, also
// when there was none; 0 when a copy was broken off (nothing after it is
// copied). A missing source folder or a subfolder in it ends the program.
int CopyFolder(const char* destinationFolder, const char* sourceFolder);

// Copies one file through the progress window and logs the destination,
// whatever the window ended with; returns that value.
int CopyOneFile(const char* destinationFolder, const char* sourceFolder, const char* name);
