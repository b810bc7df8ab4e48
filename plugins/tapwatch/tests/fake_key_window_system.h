// A window system in memory for the key plug-in's logic: keys held, the
// foreground window, and a log of every call the logic makes.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "key_window_system.h"

struct FakeKeyWindowSystem {
  std::map<int32_t, int16_t> keyStates;  // keys not listed are up (state 0)
  void* foreground = nullptr;
  intptr_t ownProc = 0x4000;  // what hooking gives back; 0 makes it fail
  intptr_t keyQueueProc = 0x7000;  // the plug-in's procedure
  intptr_t windowProc = 0x4000;  // the window's procedure now: another value stands for one put over the plug-in's
  std::vector<std::string> calls;

  FakeKeyWindowSystem();
  ~FakeKeyWindowSystem();
  const KeyWindowSystem& System() const;
};
