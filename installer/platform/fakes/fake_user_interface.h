// Message boxes for native tests: each one is recorded, and answered from a
// queue (kIdOk, or the type's first button, when the queue is empty).
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include "../user_interface.h"

struct ShownMessage {
  WindowHandle owner;
  std::string text;
  std::string title;
  unsigned type;
};

class FakeUserInterface : public UserInterface {
 public:
  std::vector<ShownMessage> shown;
  std::deque<int> answers;
  // Called as each box is shown, before it is answered.
  std::function<void(const ShownMessage&)> onShow;

  int MessageBox(WindowHandle owner, const char* text, const char* title, unsigned type) override;
};
