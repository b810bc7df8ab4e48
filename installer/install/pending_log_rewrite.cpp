// TEMPORARY until the record layer's safe rewrite lands: a plain rewrite.
#include <string.h>
#include "file_system.h"
#include "text_file.h"
int EarlierLogLineCount;
int ReplaceInstallLog(const char* path, char* const* lines, int count) {
  FileStream* log = Files().Open(path, kOpenWrite);
  if (!log) return 0;
  int ok = 1;
  for (int i = 0; i < count; ++i) ok = WriteText(log, lines[i]) && WriteText(log, "\n") && ok;
  Files().Close(log);
  return ok;
}
