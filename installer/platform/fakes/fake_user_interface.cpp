/*
 * Records each box before onShow runs, so the callback can still queue the answer that this same
 * box takes.
 */
#include "fake_user_interface.h"

int FakeUserInterface::MessageBox(WindowHandle owner, const char* text, const char* title, unsigned type) {
  shown.push_back(ShownMessage{owner, text ? text : "", title ? title : "", type});
  if (onShow) onShow(shown.back());
  if (!answers.empty()) {
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  return type == kMbYesNo ? kIdYes : kIdOk;
}
