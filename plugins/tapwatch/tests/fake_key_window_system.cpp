#include "fake_key_window_system.h"

#include <stdarg.h>
#include <stdio.h>

namespace {

// The table's function pointers carry no object, so this is how they find the fake; only one fake
// can be in use at a time.
FakeKeyWindowSystem* current = nullptr;

std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Text(const char* format, ...) {
  char buffer[160];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

intptr_t HookWindow(void* window) {
  current->calls.push_back(Text("hook %p", window));
  if (current->ownProc != 0) current->windowProc = current->keyQueueProc;
  return current->ownProc;
}

int IsHooked(void* window) { return current->windowProc == current->keyQueueProc; }

void RestoreWindowProc(void* window, intptr_t proc) {
  current->calls.push_back(Text("restore %p %#lx", window, static_cast<long>(proc)));
  current->windowProc = proc;
}

int16_t GetAsyncKeyState(int32_t key) {
  current->calls.push_back(Text("key %d", key));
  auto found = current->keyStates.find(key);
  return found == current->keyStates.end() ? 0 : found->second;
}

void* GetForegroundWindow() {
  current->calls.push_back("foreground");
  return current->foreground;
}

const KeyWindowSystem kFake = {HookWindow, IsHooked, RestoreWindowProc, GetAsyncKeyState, GetForegroundWindow};

}  // namespace

FakeKeyWindowSystem::FakeKeyWindowSystem() { current = this; }
FakeKeyWindowSystem::~FakeKeyWindowSystem() { current = nullptr; }
const KeyWindowSystem& FakeKeyWindowSystem::System() const { return kFake; }
