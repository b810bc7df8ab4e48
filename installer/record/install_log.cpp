#include "install_log.h"

#include <stdlib.h>
#include <string.h>

#include "file_system.h"
#include "messages.h"
#include "report_fatal.h"
#include "text_file.h"
#include "user_interface.h"

LogLines LogLineTable;
void* (*AllocateLogLine)(size_t size) = malloc;

// Writes one line and its line end; text mode turns it into CR LF.
static int WriteLogLine(FileStream* log, const char* line) {
  int written = WriteText(log, line);
  return WriteText(log, "\n") && written;
}

// What reading a log found.
enum LogReadResult {
  kLogMissing,   // it cannot be opened
  kLogWhole,     // every byte stood in a complete line
  kLogCutShort,  // a last line without a line end was dropped
  kLogForeign,   // lines this installer never writes were dropped (over 259
                 // characters, a zero byte, over 65,536 lines), or a copy could
                 // not be had
};

static int StoreLogLine(const char* line, int length);

// Fills LogLineTable with every complete line it can keep.
static LogReadResult ReadLogLines(const char* path) {
  LogLineTable.count = 0;
  TextReader reader;
  if (!OpenTextReader(&reader, path)) return kLogMissing;
  static char line[kLogLineSize];
  int length = 0;
  int foreign = 0;  // the line is longer than any this installer writes, or holds a zero byte
  LogReadResult result = kLogWhole;
  for (;;) {
    int c = ReadTextChar(&reader);
    if (c < 0) break;
    if (c == '\n') {
      line[length] = 0;
      if (foreign || !StoreLogLine(line, length)) result = kLogForeign;
      length = 0;
      foreign = 0;
    } else if (length == kLogLineSize - 1 || c == 0) {
      // A copy would end at the zero byte: the line acted on would not be the one stored.
      foreign = 1;
    } else {
      line[length++] = (char)c;
    }
  }
  CloseTextReader(&reader);
  if (foreign) result = kLogForeign;
  if (length > 0 && result == kLogWhole) result = kLogCutShort;
  return result;
}

void CreateInstallLog(const char* path) {
  // A log already here is an earlier installation's (one broken off, or one
  // whose record was deleted): its lines stay at the top, so that one
  // uninstall removes what both made. It is written anew only when a line
  // must go, such as the half line of a process that was ended.
  LogReadResult earlier = ReadLogLines(path);
  FileStream* log = Files().Open(path, earlier == kLogWhole ? kOpenAppend : kOpenWrite);
  int written = log != 0;
  if (log && earlier != kLogWhole)
    for (int i = 0; i < LogLineTable.count && written; ++i) written = WriteLogLine(log, LogLineTable.line[i]);
  FreeLogLineTable();
  if (log) Files().Close(log);
  if (!written) ReportFatal(kMsgLogCannotCreate);
}

void AppendInstallLog(const char* path, const char* line) {
  FileStream* log = Files().Open(path, kOpenAppend);
  if (!log) ReportFatal(kMsgLogCannotCreate);
  // A line that does not reach the disk (a full disk) would leave its file
  // unknown to the uninstall.
  int written = WriteLogLine(log, line);
  Files().Close(log);
  if (!written) ReportFatal(kMsgLogCannotCreate);
}

void FreeLogLineTable() {
  for (int i = 0; i < LogLineTable.count; ++i) free(LogLineTable.line[i]);
  LogLineTable.count = 0;
}

static int StoreLogLine(const char* line, int length) {
  if (LogLineTable.count == kLogLineLimit) return 0;
  char* copy = (char*)AllocateLogLine(length + 1);
  if (!copy) return 0;
  memcpy(copy, line, length + 1);
  LogLineTable.line[LogLineTable.count++] = copy;
  return 1;
}

int ReadInstallLog(const char* path) {
  LogReadResult read = ReadLogLines(path);
  if (read == kLogWhole || read == kLogCutShort) return 1;
  // Not a log this installer wrote: nothing of it may be acted on.
  FreeLogLineTable();
  Ui().MessageBox(0, kMsgLogCannotRead, kTitleLogReadFailed, kMbOk);
  return 0;
}
