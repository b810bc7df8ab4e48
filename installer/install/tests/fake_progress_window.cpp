/*
 * Runs the window's show and copy steps one after the other on a recording sink, without a real
 * window or timer.
 */
#include "fake_progress_window.h"

namespace {

class RecordingSink : public ProgressSink {
 public:
  explicit RecordingSink(ShownWindow* window) : window_(window) {}
  void ShowPaths(const char* text) override { window_->paths = text; }
  void SetPosition(int percent) override { window_->positions.push_back(percent); }
  void Repaint() override { ++window_->repaints; }
  WindowHandle Window() override { return kFakeProgressWindowHandle; }

 private:
  ShownWindow* window_;
};

}  // namespace

int FakeProgressWindow::Run(const CopyRequest& request) {
  // Taken before the new entry is added, so the first window is number 0, as closedBeforeTimer
  // counts.
  int number = (int)shown.size();
  shown.emplace_back();
  // The sink points into shown, so shown must not grow until this run returns.
  RecordingSink sink(&shown.back());
  ShowCopyRequest(sink, request);
  int result = 0;
  if (duringCopy) duringCopy();
  if (!closedBeforeTimer.count(number)) result = CopyRequestedFile(sink, request);
  shown.back().result = result;
  return result;
}
