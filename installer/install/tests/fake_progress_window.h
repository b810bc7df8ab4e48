// The progress window for native tests: it runs the window's own handlers on
// a sink that records what the window showed, and can be closed by the
// "user" before its timer message.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "progress_window.h"

struct ShownWindow {
  std::string paths;
  std::vector<int> positions;
  int repaints = 0;
  int result = -1;  // -1: the program ended inside the window
};

// The handle its sink gives as the owner of its boxes.
WindowHandle const kFakeProgressWindowHandle = (WindowHandle)0x4B45;

class FakeProgressWindow : public ProgressWindow {
 public:
  std::vector<ShownWindow> shown;
  std::set<int> closedBeforeTimer;  // numbers of windows, from 0
  // Called in each window before its copy: what else reaches the program then.
  std::function<void()> duringCopy;

  FakeProgressWindow() { UseProgressWindow(this); }
  int Run(const CopyRequest& request) override;
};
