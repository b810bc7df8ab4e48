// "instlog.txt": one line per folder, file, caption and record that an
// installation created, read back by the uninstall.
#pragma once

// Creates the log empty (or empties it); ends the program when it cannot.
void CreateInstallLog(const char* path);
// Appends one line and a line end, opening and closing the file each time;
// ends the program when the log cannot be opened.
void AppendInstallLog(const char* path, const char* line);
