#pragma once

// Shows the message in a box titled "エラー", then ends the process through
// the run-time library's exit with code 0 (global destructors run).
[[noreturn]] void ReportFatal(const char* message);

// ReportFatal with a message made from a format holding one %s.
[[noreturn]] void ReportFatalWith(const char* format, const char* text);

// Run once by ReportFatal before its box: a higher layer's undoing of what a
// broken-off step made (the installation's rollback). 0 for none.
void SetFatalCleanup(void (*cleanup)());
