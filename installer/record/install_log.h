// "instlog.txt": one line per folder, file, caption and record that an
// installation created, read back by the uninstall.
#pragma once
#include <stddef.h>

enum {
  kLogLineSize = 260,  // a line of at most 259 characters and its zero byte
};

// The first byte of a line tells its kind; any other byte starts a file line
// (a drive letter). Each line says all the uninstall needs of it: no line's
// meaning depends on another line or on the disc's install.txt. Logs of
// earlier installers have only the first three marks and file lines.
enum {
  kLogFolderMark = ':',       // a folder the copy made in the installation
  kLogCaptionMark = '>',      // the caption
  kLogRecordMark = '?',       // the record's key path
  kLogMenuMark = ';',         // "<Programs>|<maker>|<caption>": the game's Start-menu folder and its maker's
  kLogShortcutMark = '*',     // "<Programs>|<maker>|<caption>|<name>.lnk": a shortcut in that folder
  kLogAboveMark = '^',        // "<folder>\": the installation folder or one above it, made for it
  kLogUninstallerMark = '!',  // "<path>": a file of the uninstaller beside the game, removed last
  kLogKeptMark = '&',         // "<path>|<name>": the player's file at path, kept as name in its folder
  kLogRunBeginMark = '{',     // an installation run began: what follows is its own
  kLogRunEndMark = '}',       // that run wrote its record: what it made stays
};

// Separates the fields of a Start-menu, shortcut or kept-file line; no path
// and no maker or caption holds it.
enum { kLogFieldSeparator = '|' };

// The lines of the last read, each a separately allocated copy without its
// line end, in file order. Whoever reads the log frees the copies. The table
// grows by doubling as it fills: a log holds as many lines as an
// installation writes (ten file lists of 65,536 files each, reinstalls on
// top), bounded only by memory.
struct LogLines {
  char** line;
  int count;
  int capacity;
  int cut;        // the last read dropped a last line without a line end
  int converted;  // the last read took the log as UTF-8
};
extern LogLines LogLineTable;

// Lines of an earlier installation that the log kept at CreateInstallLog (0 for a new log).
extern int EarlierLogLineCount;

// Creates the log, or keeps the complete lines of one already there (an
// earlier installation's) for the new lines to follow; ends the program when
// it cannot.
void CreateInstallLog(const char* path);
// Appends one line and a line end, opening and closing the file each time;
// ends the program when the log cannot be opened or the line not written.
void AppendInstallLog(const char* path, const char* line);
// Reads the whole log into LogLineTable; a last line without a line end is
// dropped and LogLineTable.cut set. A log an editor saved again as UTF-8
// (with or without a byte-order mark) is read as the Shift-JIS text it holds. 1 when read. 0, after a message box and
// with an empty table, when the log cannot be opened, when it is not one
// this installer wrote (a line over 259 characters or with a zero byte) or
// when memory for it cannot be had.
int ReadInstallLog(const char* path);

// Like ReadInstallLog but silent; 0 also when the log is missing.
int ReadInstallLogQuietly(const char* path);

// 1 when line is a file line: no mark of any kind.
int IsLogFileLine(const char* line);

// 1 when the log stands and its last line has no line end (a process or the
// power was cut there): a line appended would join that half line.
int InstallLogIsCut(const char* path);

// Replaces the log's content by these lines (each without its line end), through a
// temporary file in the same folder and a rename, the old log in place until the new one
// is whole (also on Windows 98, which has no MoveFileEx). 1 when done; 0 with the old log
// untouched. A null entry is left out.
int ReplaceInstallLog(const char* path, char* const* lines, int count);

// Deletes what a broken-off replace left beside the log; 1 when none stays.
int DeleteLogLeftovers(const char* path);

// The temporary file of ReplaceInstallLog ("instlog.new") and, on Windows
// 98, the old log while the new one takes its name ("instlog.old"), beside
// the log. 0 when the path leaves no room.
int LogSiblingPath(char* out, int size, const char* path, const char* extension);
// Frees every copy in LogLineTable and empties it.
void FreeLogLineTable();

// Where the line copies and the table come from; a test may point them elsewhere.
extern void* (*AllocateLogLine)(size_t size);
extern void* (*ResizeLogTable)(void* table, size_t size);
