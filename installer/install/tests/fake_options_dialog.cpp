/*
 * Implements the recording view and the scripted run. Calls that change the dialog append a line
 * to calls in the order they arrive, and the state they leave is kept in plain members. Reading an
 * item's text is not logged.
 */
#include "fake_options_dialog.h"

#include <stdio.h>

#include "installer_state.h"

WindowRect FakeOptionsDialogView::Rect() {
  // The handle must be recorded before anything else happens.
  calls.push_back(OptionsDialogWindow == window ? "Rect" : "Rect before the handle was recorded");
  return rect;
}

void FakeOptionsDialogView::Move(int x, int y, int width, int height) {
  calls.push_back("Move");
  moved = WindowRect{x, y, width, height};
}

void FakeOptionsDialogView::SetTitle(const char* text) {
  calls.push_back("SetTitle");
  title = text;
}

void FakeOptionsDialogView::SetItemText(int id, const char* text) {
  calls.push_back("SetItemText " + std::to_string(id));
  items[id] = text;
}

// A control whose text was not set reads as empty, and a long text is cut to size - 1 bytes.
void FakeOptionsDialogView::GetItemText(int id, char* out, int size) {
  snprintf(out, size, "%s", items[id].c_str());
}

void FakeOptionsDialogView::ClearOptions() {
  calls.push_back("ClearOptions");
  options.clear();
  selected = -1;
}

void FakeOptionsDialogView::AddOption(const char* text) {
  calls.push_back("AddOption");
  options.push_back(text);
}

void FakeOptionsDialogView::SelectOption(int index) {
  calls.push_back("SelectOption " + std::to_string(index));
  // An index past the last option leaves nothing selected: with two options, 2 gives -1.
  selected = index < (int)options.size() ? index : -1;
}

int FakeOptionsDialogView::PickFolder(char* out) {
  calls.push_back("PickFolder");
  std::string pick = picks.empty() ? std::string() : picks.front();
  // Each call uses up one entry; once the queue is empty, further calls act as a cancel and leave
  // out untouched.
  if (!picks.empty()) picks.pop_front();
  if (pick.empty()) return 0;
  snprintf(out, 260, "%s", pick.c_str());
  return 1;
}

void FakeOptionsDialogView::End(int result) {
  calls.push_back("End " + std::to_string(result));
  ended = result;
}

int ScriptedOptionsDialog::Run() {
  ++runs;
  view = FakeOptionsDialogView();
  OpenOptionsDialog(view);
  if (script) script(view);
  // A fresh view has ended at -1, so a negative value means the script did not end the dialog.
  if (view.ended < 0) view.End(0);  // the close box
  return view.ended;
}
