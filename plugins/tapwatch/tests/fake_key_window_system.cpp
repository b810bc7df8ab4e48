/*
 * Answers the key plug-in's window calls from the fields of one live FakeKeyWindowSystem instead
 * of from Windows. The constructor publishes the object, System hands out a fixed table of plain
 * functions, and those reach the object through a shared pointer. Calls are logged as text in the
 * order they come, so a test can compare whole sequences.
 */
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
  return current->ownProc;
}

void RestoreWindowProc(void* window, intptr_t proc) {
  current->calls.push_back(Text("restore %p %#lx", window, static_cast<long>(proc)));
}

intptr_t CallWindowProc(intptr_t proc, void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The # flag prints zero without 0x, so a paint message with zero parameters ends in "0xf 0 0".
  current->calls.push_back(Text("call %#lx %p %#x %#lx %#lx", static_cast<long>(proc), window, message,
                                static_cast<unsigned long>(wParam), static_cast<long>(lParam)));
  return current->ownProcResult;
}

intptr_t SendMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  current->calls.push_back(Text("send %p %#x %#lx %#lx", window, message, static_cast<unsigned long>(wParam),
                                static_cast<long>(lParam)));
  return 0;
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

// Not logged, so expected call lists leave this question out.
intptr_t KeyQueueWindowProc() { return current->keyQueueProc; }

const KeyWindowSystem kFake = {HookWindow,       RestoreWindowProc,   CallWindowProc,    SendMessage,
                               GetAsyncKeyState, GetForegroundWindow, KeyQueueWindowProc};

}  // namespace

FakeKeyWindowSystem::FakeKeyWindowSystem() { current = this; }
FakeKeyWindowSystem::~FakeKeyWindowSystem() { current = nullptr; }
const KeyWindowSystem& FakeKeyWindowSystem::System() const { return kFake; }
