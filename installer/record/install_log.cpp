#include "install_log.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "code_page.h"
#include "file_system.h"
#include "messages.h"
#include "report_fatal.h"
#include "shift_jis.h"
#include "text_file.h"
#include "user_interface.h"

LogLines LogLineTable;
int EarlierLogLineCount;
void* (*AllocateLogLine)(size_t size) = malloc;
void* (*ResizeLogTable)(void* table, size_t size) = realloc;

// Writes one line and its line end in one write, so that a line never stands
// without its end nor an end without its line; text mode turns it into CR LF.
static int WriteLogLine(FileStream* log, const char* line) {
  char text[kLogLineSize + 1];
  int n = snprintf(text, sizeof text, "%s\n", line);
  // Longer than any line the reader takes back.
  if (n < 0 || n >= (int)sizeof text) return 0;
  return WriteText(log, text);
}

// What reading a log found.
enum LogReadResult {
  kLogMissing,   // it cannot be opened
  kLogWhole,     // every byte stood in a complete line
  kLogCutShort,  // a last line without a line end was dropped
  kLogForeign,   // lines this installer never writes were dropped (over 259
                 // characters, a zero byte)
  kLogNoMemory,  // a copy or the table could not be had: lines are missing
};

int IsLogFileLine(const char* line) { return line[0] == 0 || strchr(":>?;*^!&{}", line[0]) == 0; }

// Room for a line of UTF-8 whose Shift-JIS form fits a log line (three bytes
// of UTF-8 for two of Shift-JIS, a byte-order mark).
enum { kRawLineSize = 2 * kLogLineSize };

// Units of one UTF-8 sequence at text (of the BMP: the Shift-JIS table has
// no other); the bytes it takes, 0 when it is none.
static int DecodeUtf8(const unsigned char* text, unsigned short* unit) {
  unsigned char c = text[0];
  if (c < 0x80) {
    *unit = c;
    return 1;
  }
  int n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
  if (n == 0) return 0;
  unsigned value = c & (n == 2 ? 0x1F : 0x0F);
  for (int i = 1; i < n; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (text[i] & 0x3F);
  }
  if ((n == 2 && value < 0x80) || (n == 3 && value < 0x800) || (value >= 0xD800 && value < 0xE000)) return 0;
  *unit = (unsigned short)value;
  return n;
}

// The line as Shift-JIS into out (kLogLineSize bytes); 0 when it is no UTF-8,
// holds a character Shift-JIS has not, or does not fit.
static int Utf8LineToShiftJis(const char* line, char* out) {
  int length = 0;
  for (const unsigned char* p = (const unsigned char*)line; *p;) {
    unsigned short unit;
    int n = DecodeUtf8(p, &unit);
    char bytes[2];
    int m = n ? ShiftJisEncodeChar(unit, bytes) : 0;
    if (m == 0 || length + m >= kLogLineSize) return 0;
    memcpy(out + length, bytes, m);
    length += m;
    p += n;
  }
  out[length] = 0;
  return 1;
}

// A UTF-8 log: one that begins with the byte-order mark, or whose lines are
// all UTF-8 of characters Shift-JIS has with at least one beyond ASCII (a
// Shift-JIS path of double-byte characters is almost never also UTF-8).
static int IsUtf8Log() {
  if (LogLineTable.count == 0) return 0;
  if (strncmp(LogLineTable.line[0], "\xEF\xBB\xBF", 3) == 0) return 1;
  int beyondAscii = 0;
  char converted[kLogLineSize];
  for (int i = 0; i < LogLineTable.count; ++i) {
    const char* line = LogLineTable.line[i];
    for (const char* p = line; *p && !beyondAscii; ++p) beyondAscii = (unsigned char)*p >= 0x80;
    if (!Utf8LineToShiftJis(line, converted)) return 0;
  }
  return beyondAscii;
}

// Every line as the Shift-JIS it stands for; 0 when one is not a line this
// installer writes.
static int ConvertUtf8Lines() {
  char converted[kLogLineSize];
  for (int i = 0; i < LogLineTable.count; ++i) {
    char* line = LogLineTable.line[i];
    if (i == 0 && strncmp(line, "\xEF\xBB\xBF", 3) == 0) memmove(line, line + 3, strlen(line + 3) + 1);
    if (!Utf8LineToShiftJis(line, converted)) return 0;
    memcpy(line, converted, strlen(converted) + 1);  // never longer than the UTF-8 it came from
  }
  LogLineTable.converted = 1;
  return 1;
}

int LogSiblingPath(char* out, int size, const char* path, const char* extension) {
  int dot = -1;
  int end = 0;
  for (; path[end] != 0; end += CharacterLength(path + end)) {
    if (path[end] == '\\' && CharacterLength(path + end) == 1) dot = -1;
    if (path[end] == '.') dot = end;
  }
  int stem = dot < 0 ? end : dot;
  return snprintf(out, size, "%.*s%s", stem, path, extension) < size;
}

// 1 when nothing stands at path afterwards.
static int DeleteLeftover(const char* path) {
  if (Files().TestPath(path) == kPathMissing) return 1;
  Files().SetNormalAttributes(path);
  Files().DeleteFile(path);
  return Files().TestPath(path) == kPathMissing;
}

// What a replace left when the process was killed or the power cut on the
// way. Between the two renames of Windows 98 only the old log stands, as
// "instlog.old": it is taken back (it names at least what stands). A
// temporary file or an old log beside a log that stands is stale; the next
// replace or the uninstall deletes it (DeleteLogLeftovers), not a read.
static void RecoverInstallLog(const char* path) {
  char old[kLogLineSize];
  if (!LogSiblingPath(old, sizeof old, path, ".old")) return;
  if (Files().TestPath(path) == kPathMissing && Files().TestPath(old) == kPathExists) Files().RenameFile(old, path);
}

int DeleteLogLeftovers(const char* path) {
  char fresh[kLogLineSize];
  char old[kLogLineSize];
  if (!LogSiblingPath(fresh, sizeof fresh, path, ".new") || !LogSiblingPath(old, sizeof old, path, ".old")) return 0;
  int freshGone = DeleteLeftover(fresh);
  return DeleteLeftover(old) && freshGone;
}

int InstallLogIsCut(const char* path) {
  TextReader reader;
  if (!OpenTextReader(&reader, path)) return 0;
  int last = '\n';
  for (int c; (c = ReadTextChar(&reader)) >= 0;) last = c;
  CloseTextReader(&reader);
  return last != '\n';
}

static int StoreLogLine(const char* line, int length);

// Fills LogLineTable with every complete line it can keep.
static LogReadResult ReadLogLines(const char* path) {
  LogLineTable.count = 0;
  LogLineTable.cut = 0;
  LogLineTable.converted = 0;
  RecoverInstallLog(path);
  TextReader reader;
  if (!OpenTextReader(&reader, path)) return kLogMissing;
  static char line[kRawLineSize];
  int length = 0;
  int foreign = 0;  // the line is longer than any this installer writes, or holds a zero byte
  int foreignSeen = 0;
  int noMemory = 0;
  for (;;) {
    int c = ReadTextChar(&reader);
    if (c < 0) break;
    if (c == '\n') {
      line[length] = 0;
      if (foreign)
        foreignSeen = 1;
      else if (!noMemory && !StoreLogLine(line, length))
        noMemory = 1;
      length = 0;
      foreign = 0;
    } else if (length == kRawLineSize - 1 || c == 0) {
      // A copy would end at the zero byte: the line acted on would not be the one stored.
      foreign = 1;
    } else {
      line[length++] = (char)c;
    }
  }
  CloseTextReader(&reader);
  if (noMemory) return kLogNoMemory;
  if (IsUtf8Log() && !ConvertUtf8Lines()) return kLogForeign;
  // Lines longer than any this installer writes are dropped: a reinstall
  // keeps the others.
  int kept = 0;
  for (int i = 0; i < LogLineTable.count; ++i) {
    if (strlen(LogLineTable.line[i]) >= kLogLineSize) {
      free(LogLineTable.line[i]);
      foreignSeen = 1;
    } else {
      LogLineTable.line[kept++] = LogLineTable.line[i];
    }
  }
  LogLineTable.count = kept;
  if (foreign || foreignSeen || length >= kLogLineSize) return kLogForeign;
  if (length > 0) {
    LogLineTable.cut = 1;
    return kLogCutShort;
  }
  return kLogWhole;
}

static int CreateEmptyLog(const char* path) {
  FileStream* log = Files().Open(path, kOpenWrite);
  if (!log) return 0;
  Files().Close(log);
  return 1;
}

static int CanAppend(const char* path) {
  FileStream* log = Files().Open(path, kOpenAppend);
  if (!log) return 0;
  Files().Close(log);
  return 1;
}

void CreateInstallLog(const char* path) {
  // A log already here is an earlier installation's (one broken off, or one
  // whose record was deleted): its lines stay at the top, so that one
  // uninstall removes what both made. It is written anew only when a line
  // must go, such as the half line of a process that was ended.
  EarlierLogLineCount = 0;
  LogReadResult earlier = ReadLogLines(path);
  int made = 0;
  if (earlier == kLogMissing)
    // One that stands but cannot be read is not emptied: its lines would be lost.
    made = Files().TestPath(path) == kPathMissing && CreateEmptyLog(path);
  else if (earlier == kLogWhole && !LogLineTable.converted)
    made = CanAppend(path);
  else if (earlier != kLogNoMemory)
    made = ReplaceInstallLog(path, LogLineTable.line, LogLineTable.count);
  if (made) EarlierLogLineCount = LogLineTable.count;
  FreeLogLineTable();
  if (!made) ReportFatal(kMsgLogCannotCreate);
}

void AppendInstallLog(const char* path, const char* line) {
  FileStream* log = Files().Open(path, kOpenAppend);
  if (!log) ReportFatal(kMsgLogCannotCreate);
  // A line that does not reach the disk would leave its file unknown to the
  // uninstall. The log opened, so what failed is the room on the drive.
  int written = WriteLogLine(log, line);
  Files().Close(log);
  if (!written) ReportFatal(kMsgDiskFull);
}

void FreeLogLineTable() {
  for (int i = 0; i < LogLineTable.count; ++i) free(LogLineTable.line[i]);
  free(LogLineTable.line);
  LogLineTable.line = 0;
  LogLineTable.count = 0;
  LogLineTable.capacity = 0;
}

static int StoreLogLine(const char* line, int length) {
  if (LogLineTable.count == LogLineTable.capacity) {
    // Doubling keeps the copying of the pointers linear in the lines read.
    int capacity = LogLineTable.capacity ? LogLineTable.capacity * 2 : 4096;
    if (capacity < 0 || (size_t)capacity > (size_t)-1 / sizeof(char*)) return 0;
    char** grown = (char**)ResizeLogTable(LogLineTable.line, capacity * sizeof(char*));
    if (!grown) return 0;
    LogLineTable.line = grown;
    LogLineTable.capacity = capacity;
  }
  char* copy = (char*)AllocateLogLine(length + 1);
  if (!copy) return 0;
  memcpy(copy, line, length + 1);
  LogLineTable.line[LogLineTable.count++] = copy;
  return 1;
}

int ReadInstallLogQuietly(const char* path) {
  LogReadResult read = ReadLogLines(path);
  if (read == kLogWhole || read == kLogCutShort) return 1;
  FreeLogLineTable();
  return 0;
}

int ReadInstallLog(const char* path) {
  LogReadResult read = ReadLogLines(path);
  if (read == kLogWhole || read == kLogCutShort) return 1;
  // Not a log this installer wrote, or not all of it: nothing of it may be acted on.
  FreeLogLineTable();
  Ui().MessageBox(0, kMsgLogCannotRead, kTitleLogReadFailed, kMbOk);
  return 0;
}

// Writes the lines into a new file, to the disk; 1 when every one is there.
static int WriteWholeLog(const char* path, char* const* lines, int count) {
  if (!DeleteLeftover(path)) return 0;
  FileStream* log = Files().Open(path, kOpenWrite);
  if (!log) return 0;
  int written = 1;
  for (int i = 0; i < count && written; ++i)
    if (lines[i]) written = WriteLogLine(log, lines[i]);
  written = written && Files().FlushToDisk(log);
  Files().Close(log);
  return written;
}

// Windows 98 has no rename over a file: the old log steps aside as
// "instlog.old" while the new one takes its name, and RecoverInstallLog
// takes it back when the process ends in between.
static int RenameWithBackup(const char* fresh, const char* old, const char* path) {
  if (!DeleteLeftover(old)) return 0;
  int hadLog = Files().TestPath(path) == kPathExists;
  if (hadLog && !Files().RenameFile(path, old)) return 0;
  if (Files().RenameFile(fresh, path)) {
    if (hadLog) DeleteLeftover(old);
    return 1;
  }
  if (hadLog) Files().RenameFile(old, path);
  return 0;
}

int ReplaceInstallLog(const char* path, char* const* lines, int count) {
  char fresh[kLogLineSize];
  char old[kLogLineSize];
  if (!LogSiblingPath(fresh, sizeof fresh, path, ".new") || !LogSiblingPath(old, sizeof old, path, ".old")) return 0;
  int replaced = 0;
  if (WriteWholeLog(fresh, lines, count)) {
    // A read-only log could be neither renamed over nor stepped aside.
    Files().SetNormalAttributes(path);
    replaced = Files().CanRenameFileOver() ? Files().RenameFileOver(fresh, path) : RenameWithBackup(fresh, old, path);
  }
  if (!replaced) DeleteLeftover(fresh);
  return replaced;
}
