// The caption and the maker each name one folder of the Start menu (the
// maker's, and the game's in it), which the install log records and the
// uninstall removes.
#pragma once

// 1 when Windows holds the name as one folder: not empty, no backslash or
// other character Windows refuses in a name (/ : * ? " < > | and control
// characters), no trailing dot or blank (which also rules out "." and ".."),
// no device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, also with
// an extension).
// Shift-JIS is stepped over whole: a trail byte 0x5C or 0x7C is part of its
// character.
int IsFolderName(const char* name);

// Ends the program, naming the install.txt statement, when the caption or
// the maker is no folder name: before anything of the installation is made.
void RefuseUnfitStartMenuNames();
