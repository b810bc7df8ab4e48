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

void CreateInstallLog(const char* path) {
  FileStream* log = Files().Open(path, kOpenWrite);
  if (!log) ReportFatal(kMsgLogCannotCreate);
  Files().Close(log);
}

void AppendInstallLog(const char* path, const char* line) {
  FileStream* log = Files().Open(path, kOpenAppend);
  if (!log) ReportFatal(kMsgLogCannotCreate);
  // Text mode: the line end goes to disk as CR LF. A failed write (a full
  // disk) is not noticed.
  WriteText(log, line);
  WriteText(log, "\n");
  Files().Close(log);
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
  LogLineTable.count = 0;
  TextReader reader;
  if (!OpenTextReader(&reader, path)) {
    Ui().MessageBox(0, kMsgLogCannotRead, kTitleLogReadFailed, kMbOk);
    return 0;
  }
  static char line[kLogLineSize];
  int length = 0;
  int sound = 1;
  for (;;) {
    int c = ReadTextChar(&reader);
    if (c < 0) break;
    if (c == '\n') {
      line[length] = 0;
      if (!StoreLogLine(line, length)) {
        sound = 0;
        break;
      }
      length = 0;
    } else if (length == kLogLineSize - 1) {
      sound = 0;  // longer than any line this installer writes
      break;
    } else {
      line[length++] = (char)c;
    }
  }
  CloseTextReader(&reader);
  if (sound) return 1;
  // Not a log this installer wrote: nothing of it may be acted on.
  FreeLogLineTable();
  Ui().MessageBox(0, kMsgLogCannotRead, kTitleLogReadFailed, kMbOk);
  return 0;
}
