// The small modal window in which each file is copied: "IDD_KEIKA" on
// Windows, a stand-in in native tests.
#pragma once
#include "user_interface.h"

// The two paths belong to the caller and stay valid while the window is open.
struct CopyRequest {
  const char* source;
  const char* destination;
};

// What the copy shows while it runs.
class ProgressSink {
 public:
  virtual ~ProgressSink() {}
  virtual void ShowPaths(const char* text) = 0;
  virtual void SetPosition(int percent) = 0;  // 0 to 100
  // The progress window, then the main dialog, then the install options dialog.
  virtual void Repaint() = 0;
  virtual WindowHandle Window() = 0;  // the progress window: owner of its boxes
};

class ProgressWindow {
 public:
  virtual ~ProgressWindow() {}
  // Runs the window for one file; the value it ended with: 1 copied, 0 closed.
  virtual int Run(const CopyRequest& request) = 0;
};

ProgressWindow& CurrentProgressWindow();
void UseProgressWindow(ProgressWindow* window);

// What the window does when it opens: shows "source -> destination".
void ShowCopyRequest(ProgressSink& sink, const CopyRequest& request);

// What the window does at its one timer message: copies the file in chunks
// of the copy buffer. 1 when copied; 0 when the source cannot be opened to
// take its length, after the user was told in a box owned by the window,
// which then ends with 0.
// A stream that cannot be opened, a read error and a full disk end the program.
int CopyRequestedFile(ProgressSink& sink, const CopyRequest& request);

// Runs the progress window for one file: 1 copied, 0 when the user closed it.
int CopyWithProgress(const char* sourcePath, const char* destinationPath);
