// The key plug-in's commands and window procedure on any sequence of key
// messages and command texts. The queues must hand back the codes that came
// in, in their order; 256 codes without a read make a queue look empty.
#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <string>

#include "fake_key_window_system.h"
#include "key_commands.h"

namespace {

struct ModelQueue {
  std::deque<uint8_t> codes;
  void Write(uint8_t code) {
    codes.push_back(code);
    if (codes.size() == 256) codes.clear();
  }
  int Read() {
    if (codes.empty()) return 0;
    int code = codes.front();
    codes.pop_front();
    return code;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakeKeyWindowSystem fake;
  const KeyWindowSystem& system = fake.System();
  void* window = (void*)0x1234;
  fake.foreground = window;
  SavedWindowProc = 0;
  int32_t answer = 0, second = 0;
  RunKeyCommand(system, window, "Init", &answer, &second);
  ModelQueue down, up;
  size_t i = 0;
  while (i < size) {
    uint8_t op = data[i++];
    if (op < 0x80) {
      // A key message with the code in the next byte.
      uint8_t key = i < size ? data[i++] : 0;
      uint32_t message = op == 0x7F ? kDestroyMessage : op & 1 ? kKeyUpMessage : kKeyDownMessage;
      const KeyMessageAction action = HandleKeyQueueMessage(system, window, message, key | ((uintptr_t)op << 8), 0);
      if (action != kPassMessageOn && message != kDestroyMessage) __builtin_trap();
      if (message == kKeyDownMessage) down.Write(key);
      if (message == kKeyUpMessage) up.Write(key);
    } else {
      // A command text up to the next zero byte.
      std::string command;
      while (i < size && data[i] != 0) command += (char)data[i++];
      ++i;
      answer = second = -7;
      int32_t result = RunKeyCommand(system, window, command.c_str(), &answer, &second);
      ParseKeyNumber(command.c_str());
      if (command.compare(0, 4, "Peek") == 0) {
        int expected = command.size() > 4 && command[4] == 'U' ? up.Read() : down.Read();
        if (result != expected || answer != expected || second != expected) __builtin_trap();
      } else if (command.compare(0, 4, "Init") == 0) {
        down.codes.clear();
        up.codes.clear();
      }
    }
    if (fake.calls.size() > 4096) fake.calls.clear();
  }
  return 0;
}
