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

// A path as Windows takes it from the root on: a drive ("C:\") or a network
// share ("\\server\share"), then parts as IsAbsoluteLocalPath wants them;
// one trailing backslash allowed. The Start menu may stand on either.
int IsAbsolutePath(const char* path);

// The two Start-menu folder lines an installation logs: gameMenu is
// "<Programs>\<maker>\<caption>", makerMenu "<Programs>\<maker>", for an
// absolute Programs folder and this game's maker and caption, byte for byte
// (which may hold a slash, a colon or a backslash: Windows made of them what
// it could).
int IsStartMenuPair(const char* gameMenu, const char* makerMenu, const char* maker, const char* caption);

// A shortcut file in the game's Start-menu folder or below it (a shortcut
// name may hold a separator): gameMenu, a backslash, then parts that are
// neither empty nor only dots and blanks, ending in ".lnk".
int IsShortcutIn(const char* path, const char* gameMenu);

// The path holds a character Windows refuses in a name (a colon after the
// drive, a wildcard, a quote, '<', '>', '|', a control character): where
// asking about it fails, nothing stands there. (Wine makes a folder "A:B".)
int NamesNothing(const char* path);

// The part of text up to its end is no empty part and not only dots and
// blanks, which Windows reads as another folder: one Windows makes as given.
int IsPlainPart(const char* part, int length);
