// What an install log may name, and what a file list may copy into: the
// uninstall acts only on paths these accept, and an installation's folder,
// a file list's destinations and its shortcut names are held to them before
// anything is made. Shift-JIS is stepped over whole, so a
// trail byte of 0x5C or 0x7C is never taken for a separator or a wildcard.
#pragma once

// A drive letter, a colon and a backslash, then parts that are neither empty
// nor "." or ".." (nor only dots and blanks, which Windows reads as those),
// with no wildcard, no forward slash and no further colon. One trailing
// backslash (a folder) is allowed.
int IsAbsoluteLocalPath(const char* path);

// An absolute local path whose last character is a backslash: a folder as
// the record's "gamedir" holds it. A drive root is none.
int IsAbsoluteLocalFolder(const char* path);

// True when path names folder itself or something below it, comparing whole
// parts and ASCII letters without regard to case. A trailing backslash on
// either makes no difference. Both must be absolute local paths.
int IsPathInside(const char* path, const char* folder);

// A copy statement's destination below the installation folder: empty (the
// folder itself), or parts as IsAbsoluteLocalPath wants them with no drive,
// no leading or trailing backslash and no doubled one.
int IsSoundSubfolder(const char* subfolder);

// Where an uninstall may delete: the installation folder (the record's
// "gamedir"), the game's Start-menu folder and the maker's Start-menu folder
// (only the folder itself: what else lies in it belongs to other games).
// Either Start-menu folder may be empty (none is known).
struct RemovalBounds {
  const char* gameFolder;
  const char* gameMenuFolder;
  const char* makerMenuFolder;
};

// A file line or folder line (the path without its marker) the uninstall may act on.
int IsRemovablePath(const char* path, const RemovalBounds& bounds);
