#include "report_fatal.h"

#include <stdio.h>
#include <stdlib.h>

#include "messages.h"
#include "processes.h"
#include "user_interface.h"

void ReportFatal(const char* message) {
  Ui().MessageBox(0, message, kTitleError, kMbOk);
  System().ExitNormally(0);
  abort();  // not reached: the exit does not return
}

void ReportFatalWith(const char* format, const char* text) {
  // Large enough for any of the formats with a 259-byte path and the prefix
  // of a file list's over-long word.
  static char message[1024];
  snprintf(message, sizeof message, format, text);
  ReportFatal(message);
}
