/*
 * Copies one file in chunks and reports its progress through a sink, so the loop knows nothing of
 * real windows. CopyWithProgress hands the two paths to the installed progress window, whose Run
 * value it returns. UseProgressWindow has to come before that, since the stored pointer is
 * followed unchecked.
 */
#include "progress_window.h"

#include <stdio.h>

#include "copy_buffer.h"
#include "file_system.h"
#include "messages.h"
#include "processes.h"
#include "report_fatal.h"
#include "user_interface.h"

enum { kMessageSize = 1024 };  // a 259-byte path in any message

static ProgressWindow* g_window;

ProgressWindow& CurrentProgressWindow() { return *g_window; }
void UseProgressWindow(ProgressWindow* window) { g_window = window; }

void ShowCopyRequest(ProgressSink& sink, const CopyRequest& request) {
  char text[1024];
  snprintf(text, sizeof text, "%s -> %s", request.source, request.destination);
  sink.ShowPaths(text);
}

int CopyRequestedFile(ProgressSink& sink, const CopyRequest& request) {
  FileSystem& files = Files();
  long length;
  if (!files.FileLength(request.source, &length)) {
    char text[kMessageSize];
    snprintf(text, sizeof text, kMsgCannotOpenFile, request.source);
    Ui().MessageBox(sink.Window(), text, kTitleError, kMbOk);
    return 0;
  }
  sink.SetPosition(0);
  OpenStream source(request.source, kOpenRead);
  if (!source.get()) ReportFatalWith(kMsgCannotOpen, request.source);
  OpenStream destination(request.destination, kOpenWrite);
  // Opened after the source, so a source that cannot be opened leaves an existing destination
  // untouched.
  if (!destination.get()) ReportFatalWith(kMsgCannotCreateFile, request.destination);
  unsigned count = 0;
  for (;;) {
    // Yields the processor to other programs between chunks.
    System().Pause(1);
    int n = files.Read(source.get(), CopyBuffer, kCopyBufferSize);
    if (n < 0) ReportFatalWith(kMsgCannotReadFile, request.source);
    if (files.Write(destination.get(), CopyBuffer, n) < n) ReportFatal(kMsgDiskFull);
    count += n;
    // An empty file would divide by zero. The double keeps count * 100 from wrapping: 50,000,000
    // bytes would give 5,000,000,000, too much for 32 bits.
    sink.SetPosition(length == 0 ? 0 : (int)((double)count * 100 / length));
    sink.Repaint();
    // A file of exactly one buffer goes round twice: a full read, then one of 0 bytes that ends
    // here.
    if (n < kCopyBufferSize) {
      // A short read is the end or a read error; only a further read tells.
      if (files.Read(source.get(), CopyBuffer, kCopyBufferSize) != 0)
        ReportFatalWith(kMsgCannotReadFile, request.source);
      break;
    }
  }
  source.Close();
  destination.Close();
  return 1;
}

int CopyWithProgress(const char* sourcePath, const char* destinationPath) {
  CopyRequest request = {sourcePath, destinationPath};
  return CurrentProgressWindow().Run(request);
}
