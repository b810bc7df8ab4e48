/*
 * Formats a path into a fixed-size buffer and returns only when it fitted whole.
 */
#include "format_path.h"

#include <stdarg.h>
#include <stdio.h>

#include "installer_state.h"
#include "messages.h"
#include "report_fatal.h"

void FormatPath(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int length = vsnprintf(out, kPathSize, format, args);
  va_end(args);
  if (length >= 0 && length < kPathSize) return;
  // Two joined paths and a little more fit here.
  static char whole[800];
  // The first pass used args up, so the second needs a fresh start.
  va_start(args, format);
  vsnprintf(whole, sizeof whole, format, args);
  va_end(args);
  ReportFatalWith(kMsgPathTooLong, whole);
}
