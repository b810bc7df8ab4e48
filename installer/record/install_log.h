// "instlog.txt": one line per folder, file, caption and record that an
// installation created, read back by the uninstall.
#pragma once
#include <stddef.h>

enum {
  kLogLineSize = 260,      // a line of at most 259 characters and its zero byte
  kLogLineLimit = 65536,   // lines in a log
};

// The first byte of a line tells its kind; any other byte starts a file line.
enum {
  kLogFolderMark = ':',
  kLogCaptionMark = '>',
  kLogRecordMark = '?',
};

// The lines of the last read, each a separately allocated copy without its
// line end, in file order. Whoever reads the log frees the copies.
struct LogLines {
  char* line[kLogLineLimit];
  int count;
};
extern LogLines LogLineTable;

// Creates the log, or keeps the complete lines of one already there (an
// earlier installation's) for the new lines to follow; ends the program when
// it cannot.
void CreateInstallLog(const char* path);
// Appends one line and a line end, opening and closing the file each time;
// ends the program when the log cannot be opened or the line not written.
void AppendInstallLog(const char* path, const char* line);
// Reads the whole log into LogLineTable; a last line without a line end is
// dropped. 1 when read. 0, after a message box and with an empty table, when
// the log cannot be opened, when it is not one this installer wrote (a line
// over 259 characters or with a zero byte, more than 65,536 lines) or when a
// copy cannot be had.
int ReadInstallLog(const char* path);
// Frees every copy in LogLineTable and empties it.
void FreeLogLineTable();

// Where the line copies come from; a test may point it elsewhere.
extern void* (*AllocateLogLine)(size_t size);
