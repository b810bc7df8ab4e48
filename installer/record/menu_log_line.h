// The install log's lines with fields: a Start-menu folder, a shortcut in it
// and a file of the player's kept aside. Each names its whole place, so that
// the uninstall needs neither the line before it nor the disc's install.txt.
#pragma once

#include "installer_state.h"

struct MenuLineParts {
  char programs[kPathSize];  // the Programs folder the installation used
  char maker[kPathSize];
  char caption[kPathSize];
  char name[kPathSize];  // a shortcut's file name below the game's folder ("<title>.lnk")
  char gameMenu[kPathSize];  // "<programs>\<maker>\<caption>"
  char path[kPathSize];      // a shortcut's whole path
};

// ";<programs>|<maker>|<caption>" or, with a name, "*<programs>|<maker>|<caption>|<name>"
// (the text after the mark). 0 when it is not one: an empty field, a
// Programs folder that is no absolute path, a path that does not fit.
int ParseMenuLine(const char* text, int withName, MenuLineParts* parts);

// The line of the game's Start-menu folder, and of one shortcut file in it
// (name ends in ".lnk"); 0 when the line would not fit the log.
int FormatMenuLine(char* line, const char* programs, const char* maker, const char* caption);
int FormatShortcutLine(char* line, const char* programs, const char* maker, const char* caption, const char* name);

// "&<path>|<kept name>": the file at path was the player's and stands as
// kept name in the same folder (in kept, 260 bytes). 0 when not one.
int ParseKeptLine(const char* text, char* path, char* kept);
