#include "key_commands.h"

KeyQueue KeyDownQueue;
KeyQueue KeyUpQueue;
intptr_t SavedWindowProc;
void* HookedWindow;

int32_t ParseKeyNumber(const char* text) {
  bool negative = *text == '-';
  if (negative) ++text;
  // Unsigned, so that an overflowing number wraps instead of being undefined.
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

static bool StartsWith(const char* command, const char* word) {
  // Stops at the first difference, so a command shorter than the word is not
  // read past its end.
  for (int i = 0; i < 4; ++i) {
    if (command[i] != word[i]) return false;
  }
  return true;
}

static int32_t Peek(const char* command, int32_t* answer, int32_t* secondAnswer) {
  KeyQueue& queue = command[4] == 'U' ? KeyUpQueue : KeyDownQueue;
  int32_t code = ReadKeyQueue(queue);
  *answer = code;
  *secondAnswer = code;
  return code;
}

static int32_t Init(const KeyWindowSystem& system, void* window) {
  EmptyKeyQueue(KeyDownQueue);
  EmptyKeyQueue(KeyUpQueue);
  if (SavedWindowProc != 0) return 0;
  const intptr_t replaced = system.hookWindow(window);
  SavedWindowProc = replaced;
  if (replaced != 0) HookedWindow = window;
  return static_cast<int32_t>(replaced);
}

static int32_t IsDo(const KeyWindowSystem& system, void* window, const char* command, int32_t* answer) {
  // The number starts at the eighth character; a command that ends before
  // that names key 0, which is never down.
  int32_t key = 0;
  if (command[4] != '\0' && command[5] != '\0' && command[6] != '\0') key = ParseKeyNumber(command + 7);
  bool down = (system.getAsyncKeyState(key) & 0x8000) != 0;
  void* foreground = system.getForegroundWindow();
  *answer = !down ? 0 : foreground == window ? 1 : -1;
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(foreground));
}

int32_t RunKeyCommand(const KeyWindowSystem& system, void* window, const char* command,
                      int32_t* answer, int32_t* secondAnswer) {
  if (command == nullptr) return 0;
  if (StartsWith(command, "Peek")) return Peek(command, answer, secondAnswer);
  if (StartsWith(command, "Init")) return Init(system, window);
  if (StartsWith(command, "IsDo")) return IsDo(system, window, command, answer);
  return 0;
}

KeyMessageAction HandleKeyQueueMessage(const KeyWindowSystem& system, void* window, uint32_t message,
                                       uintptr_t wParam, intptr_t lParam) {
  if (message == kKeyUpMessage) WriteKeyQueue(KeyUpQueue, static_cast<uint8_t>(wParam));
  if (message == kKeyDownMessage) WriteKeyQueue(KeyDownQueue, static_cast<uint8_t>(wParam));
  if (message != kDestroyMessage || window != HookedWindow) return kPassMessageOn;
  HookedWindow = nullptr;
  // Another procedure put over the plug-in's would be cut out of the chain:
  // then the message goes on as any other.
  if (!system.isHooked(window)) return kPassMessageOn;
  // The window's own procedure must see WM_DESTROY, and it must be back in
  // place first, or sending the message would land here again.
  system.restoreWindowProc(window, SavedWindowProc);
  return kSendMessageAgain;
}

void UnhookWindow(const KeyWindowSystem& system) {
  if (HookedWindow == nullptr) return;
  if (system.isHooked(HookedWindow)) system.restoreWindowProc(HookedWindow, SavedWindowProc);
  HookedWindow = nullptr;
}
