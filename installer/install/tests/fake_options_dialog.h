// The install options dialog for native tests: a view that records what the
// dialog's logic did to its window and controls, and a dialog that opens the
// real logic on such a view and then plays a script of the user's actions.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "options_dialog.h"

class FakeOptionsDialogView : public OptionsDialogView {
 public:
  WindowHandle window = (WindowHandle)0x5150;
  WindowRect rect = {10, 20, 452, 462};
  int screenWidth = 1024, screenHeight = 768;
  std::vector<std::string> calls;     // what was done, in order
  WindowRect moved = {0, 0, 0, 0};    // x, y, width, height of the last Move
  std::string title;
  std::map<int, std::string> items;   // texts of the controls
  std::vector<std::string> options;
  int selected = -1;
  // What the folder picker answers, one entry per Browse; an empty entry is a
  // cancel (or a pick without a file-system path).
  std::deque<std::string> picks;
  int ended = -1;
  int inputEnabled = 1;

  WindowHandle Window() override { return window; }
  WindowRect Rect() override;
  int ScreenWidth() override { return screenWidth; }
  int ScreenHeight() override { return screenHeight; }
  void Move(int x, int y, int width, int height) override;
  void SetTitle(const char* text) override;
  void SetItemText(int id, const char* text) override;
  void GetItemText(int id, char* out, int size) override;
  void ClearOptions() override;
  void AddOption(const char* text) override;
  void SelectOption(int index) override;
  int SelectedOption() override { return selected; }
  void Repaint() override { calls.push_back("Repaint"); }
  int PickFolder(char* out) override;
  void End(int result) override;
  void EnableInput(int enabled) override { inputEnabled = enabled; }
};

// Runs the real dialog logic: opens it on a fresh view, then the script, then
// the close box unless the script ended the dialog. The view stays for the
// test to look at.
class ScriptedOptionsDialog : public OptionsDialog {
 public:
  std::function<void(FakeOptionsDialogView&)> script;
  FakeOptionsDialogView view;
  int runs = 0;

  ScriptedOptionsDialog() { UseOptionsDialog(this); }
  int Run() override;
};
