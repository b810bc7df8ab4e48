#include "report_fatal.h"

#include <stdio.h>
#include <stdlib.h>

#include "messages.h"
#include "processes.h"
#include "user_interface.h"

static void (*g_cleanup)();

void SetFatalCleanup(void (*cleanup)()) { g_cleanup = cleanup; }

void ReportFatal(const char* message) {
  // Taken off first: a fatal end inside the cleanup only shows its box.
  void (*cleanup)() = g_cleanup;
  g_cleanup = 0;
  if (cleanup) cleanup();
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
