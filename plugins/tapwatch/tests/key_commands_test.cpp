#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_key_window_system.h"
#include "key_commands.h"

namespace {

void* const kWindow = reinterpret_cast<void*>(0x1234);
void* const kOtherWindow = reinterpret_cast<void*>(0x5678);
const int32_t kOwnProc = 0x4000;  // the fake's default
// Put into both answers before each command, so an answer that still holds it was not written.
const int32_t kUnwritten = 0x7A7A7A7A;

// The command in a heap block of exactly its size, so that AddressSanitizer
// catches any read past its end.
std::unique_ptr<char[]> ExactCopy(const char* text) {
  std::unique_ptr<char[]> copy(new char[strlen(text) + 1]);
  memcpy(copy.get(), text, strlen(text) + 1);
  return copy;
}

// The queues, SavedWindowProc and HookedWindow are globals that outlive a test, while the fake is
// new for each one.
struct KeyCommandsTest : ::testing::Test {
  FakeKeyWindowSystem fake;

  // Table tests also call this between their cases. It does not touch the fake, so a case that
  // needs an empty log or another ownProc must set that itself.
  void SetUp() override {
    for (KeyQueue* queue : {&KeyDownQueue, &KeyUpQueue}) {
      for (auto& code : queue->codes) code = 0;
      queue->readIndex = 0;
      queue->writeIndex = 0;
    }
    // A saved procedure other than 0 makes Init skip hooking, so without this reset only the first
    // case could hook.
    SavedWindowProc = 0;
    HookedWindow = nullptr;
  }

  int32_t Run(const char* command, int32_t* answer, int32_t* secondAnswer, void* window = kWindow) {
    *answer = kUnwritten;
    *secondAnswer = kUnwritten;
    // Null has no length to copy, so it goes straight through.
    if (command == nullptr) return RunKeyCommand(fake.System(), window, nullptr, answer, secondAnswer);
    std::unique_ptr<char[]> exact = ExactCopy(command);
    return RunKeyCommand(fake.System(), window, exact.get(), answer, secondAnswer);
  }

  // The window is kWindow every time, and the result is what the hooked procedure would return to
  // Windows.
  intptr_t Message(uint32_t message, uintptr_t wParam, intptr_t lParam = 0) {
    return HandleKeyQueueMessage(fake.System(), kWindow, message, wParam, lParam);
  }
};

// One step of a command case: a command with what it must give, or a run of
// key messages (codes first, first + 1, ...), or a run of Peeks expecting
// those codes.
struct Step {
  // A command uses result, answer and secondAnswer; keys use message, first and count; peeks use
  // command, first and count. The remaining fields are placeholders.
  enum Kind { kCommand, kKeys, kPeeks } kind;
  const char* command;
  int32_t result, answer, secondAnswer;
  uint32_t message;
  uint32_t first;
  int count;
};

// Leaving out the answers means that the command must not write them.
Step Command(const char* command, int32_t result, int32_t answer = kUnwritten, int32_t second = kUnwritten) {
  return {Step::kCommand, command, result, answer, second, 0, 0, 1};
}
// A peek gives its code three times: as the result and in both answers.
Step Peek(const char* command, int32_t code) { return Command(command, code, code, code); }
Step Peeks(const char* command, uint32_t first, int count) {
  return {Step::kPeeks, command, 0, 0, 0, 0, first, count};
}
Step Downs(uint32_t first, int count = 1) { return {Step::kKeys, nullptr, 0, 0, 0, kKeyDownMessage, first, count}; }
Step Ups(uint32_t first, int count = 1) { return {Step::kKeys, nullptr, 0, 0, 0, kKeyUpMessage, first, count}; }
// Fits only the first successful Init of a case; a later one returns 0 and needs its own Command
// step.
const Step kInit = Command("Init", kOwnProc);

struct CommandCase {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(KeyCommandsTest, CommandCases) {
  const CommandCase cases[] = {
      {"Peek before Init", {Peek("Peek", 0), Peek("PeekU", 0), kInit}},
      {"three key-downs and a key-up",
       {kInit, Downs('A'), Downs('B'), Downs('C'), Ups('A'), Peek("Peek", 'A'), Peek("Peek", 'B'), Peek("Peek", 'C'),
        Peek("Peek", 0), Peek("PeekU", 'A'), Peek("PeekU", 0)}},
      {"only an upper-case U as fifth character reads the key-up queue",
       {kInit, Downs('A'), Downs('B'), Downs('C'), Ups('X'), Peek("Peeku", 'A'), Peek("Peek ", 'B'),
        Peek("PeekUp", 'X'), Peek("Peekx", 'C')}},
      {"the low byte of the message parameter is the code", {kInit, Downs(0x1241), Ups(0x2A0D), Peek("Peek", 0x41),
                                                              Peek("PeekU", 0x0D)}},
      {"255 unread codes are all kept", {kInit, Downs(1, 255), Peeks("Peek", 1, 255), Peek("Peek", 0)}},
      {"256 unread codes read as empty", {kInit, Downs(1, 256), Peek("Peek", 0)}},
      {"257 unread codes hold only the newest", {kInit, Downs(1, 256), Downs('Z'), Peek("Peek", 'Z'), Peek("Peek", 0)}},
      {"the indices wrap past 255",
       {kInit, Ups(1, 200), Peeks("PeekU", 1, 200), Ups(101, 100), Peeks("PeekU", 101, 100), Peek("PeekU", 0)}},
      {"a second Init empties both queues, returns 0 and keeps recording",
       {kInit, Downs('A'), Ups('A'), Command("Init", 0), Peek("Peek", 0), Peek("PeekU", 0), Downs('B'), Ups('B'),
        Peek("Peek", 'B'), Peek("PeekU", 'B')}},
      {"a word that begins with Init is Init", {Command("Initialize", kOwnProc), Command("Init", 0)}},
      {"other spellings do nothing and write nothing",
       {Command("init", 0), Command("INIT", 0), kInit, Downs('A'), Command("peek", 0), Command("PEEK", 0),
        Command("isDo0065", 0), Command("Tick", 0), Peek("Peek", 'A')}},
      {"shorter than four characters matches nothing",
       {Command("Ini", 0), Command("Pee", 0), Command("", 0), Command(nullptr, 0), kInit}},
  };
  for (const CommandCase& c : cases) {
    SetUp();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      std::string where = std::string(c.name) + ", step " + std::to_string(i + 1);
      int32_t answer, second;
      if (s.kind == Step::kKeys) {
        for (int n = 0; n < s.count; ++n) EXPECT_EQ(Message(s.message, s.first + n), kPassMessageOn) << where;
      } else if (s.kind == Step::kPeeks) {
        for (int n = 0; n < s.count; ++n) {
          int32_t code = static_cast<uint8_t>(s.first + n);
          EXPECT_EQ(Run(s.command, &answer, &second), code) << where << ", Peek " << n + 1;
          EXPECT_EQ(answer, code) << where;
          EXPECT_EQ(second, code) << where;
        }
      } else {
        EXPECT_EQ(Run(s.command, &answer, &second), s.result) << where;
        EXPECT_EQ(answer, s.answer) << where;
        EXPECT_EQ(second, s.secondAnswer) << where;
      }
    }
  }
}

// Five key-downs put the write index at 5 and one Peek puts the read index at 1. Init then moves
// the read index up to 5 instead of setting both to 0, so the index that the window procedure
// advances is never changed from the command side.
TEST_F(KeyCommandsTest, InitEmptiesTheQueuesWithoutTouchingTheWriteIndex) {
  int32_t answer, second;
  Run("Init", &answer, &second);
  for (int i = 0; i < 5; ++i) Message(kKeyDownMessage, 'A' + i);
  Message(kKeyUpMessage, 'A');
  Run("Peek", &answer, &second);
  Run("Init", &answer, &second);
  EXPECT_EQ(KeyDownQueue.writeIndex.load(), 5);
  EXPECT_EQ(KeyDownQueue.readIndex.load(), 5);
  EXPECT_EQ(KeyUpQueue.writeIndex.load(), 1);
  EXPECT_EQ(KeyUpQueue.readIndex.load(), 1);
}

struct NumberCase {
  const char* text;
  int32_t value;
};

// The parser takes an optional minus and then digits up to the first other character; a plus or a
// blank in front already ends it with 0. Large values wrap modulo 2^32 into the signed range:
// 4294967301 - 4294967296 gives 5, and 2147483648 becomes the lowest int32_t.
TEST(ParseKeyNumber, Cases) {
  // The lowest value is written as -2147483647 - 1 because 2147483648 by itself does not fit an
  // int.
  const NumberCase cases[] = {
      {"65", 65},
      {"0", 0},
      {"-12", -12},
      {"+5", 0},
      {" 5", 0},
      {"", 0},
      {"-", 0},
      {"--5", 0},
      {"-0", 0},
      {"12ab", 12},
      {"0065", 65},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"-2147483648", -2147483647 - 1},
      {"4294967296", 0},
      {"4294967301", 5},
      {"99999999999", 1215752191},  // 99999999999 mod 2^32
      {"-99999999999", -1215752191},
  };
  for (const NumberCase& c : cases) {
    std::unique_ptr<char[]> exact = ExactCopy(c.text);
    EXPECT_EQ(ParseKeyNumber(exact.get()), c.value) << '"' << c.text << '"';
  }
}

struct IsDoCase {
  const char* name;
  const char* command;
  int16_t state;  // of key 65
  void* foreground;
  // 1 when the key is held and the command's window is in front, -1 when it is held but that
  // window is not in front, 0 when it is not held.
  int32_t answer;
  // The number read from the eighth character on: "IsDo-1265" asks for 65, "IsDo6565" for 5. A
  // command with fewer than eight characters asks for 0.
  int32_t keyAsked;
};

TEST_F(KeyCommandsTest, IsDoCases) {
  // The top bit alone, which is negative as an int16_t. The low bit of the state must not count as
  // held.
  const int16_t kDown = static_cast<int16_t>(0x8000);
  const IsDoCase cases[] = {
      {"held, own window in front", "IsDo   65", kDown, kWindow, 1, 65},
      {"held, other window in front", "IsDo   65", kDown, kOtherWindow, -1, 65},
      {"held, no window in front", "IsDo   65", kDown, nullptr, -1, 65},
      {"held and pressed since the last look", "IsDo   65", static_cast<int16_t>(0x8001), kWindow, 1, 65},
      {"pressed since the last look only", "IsDo   65", 0x0001, kWindow, 0, 65},
      {"not held", "IsDo   65", 0, kWindow, 0, 65},
      {"characters five to seven are not read", "IsDo-1265", kDown, kWindow, 1, 65},
      {"number from the eighth character", "IsDo6565", kDown, kWindow, 0, 5},
      {"negative number", "IsDoxyz-12", kDown, kWindow, 0, -12},
      {"blank at the eighth character", "IsDoxyz 65", kDown, kWindow, 0, 0},
      {"seven characters", "IsDo065", kDown, kWindow, 0, 0},
      {"six characters", "IsDo06", kDown, kWindow, 0, 0},
      {"five characters", "IsDo0", kDown, kWindow, 0, 0},
      {"four characters", "IsDo", kDown, kWindow, 0, 0},
  };
  for (const IsDoCase& c : cases) {
    SetUp();
    fake.calls.clear();
    // Only key 65 has a state, so a command that parses to another number finds its key up and
    // answers 0.
    fake.keyStates = {{65, c.state}};
    fake.foreground = c.foreground;
    int32_t answer, second;
    // The result is the foreground window's handle whatever the answer is, and 0 when there is
    // none.
    EXPECT_EQ(Run(c.command, &answer, &second), static_cast<int32_t>(reinterpret_cast<intptr_t>(c.foreground)))
        << c.name;
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(second, kUnwritten) << c.name;
    // Both questions are asked once, the key first, even when the key turns out to be up.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"key " + std::to_string(c.keyAsked), "foreground"})) << c.name;
  }
}

TEST_F(KeyCommandsTest, HooksOnceAndPassesEveryMessageOn) {
  int32_t answer, second;
  EXPECT_EQ(Run("Init", &answer, &second), kOwnProc);
  EXPECT_EQ(Run("Init", &answer, &second, kOtherWindow), 0);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"hook 0x1234"})) << "hooked once, the first window only";

  // Every message goes on to the window's own procedure, which the hooked
  // procedure calls itself: the handler makes no call of the window system.
  fake.calls.clear();
  const uint32_t kChar = 0x0102, kSysKeyDown = 0x0104, kSysKeyUp = 0x0105, kPaint = 0x000F, kNcDestroy = 0x0082;
  EXPECT_EQ(Message(kKeyDownMessage, 'A', 0x1E0001), kPassMessageOn);
  EXPECT_EQ(Message(kChar, 'a', 0x1E0001), kPassMessageOn);
  EXPECT_EQ(Message(kKeyUpMessage, 'A', 0xC01E0001), kPassMessageOn);
  EXPECT_EQ(Message(kSysKeyDown, 0x79, 0x20440001), kPassMessageOn);
  EXPECT_EQ(Message(kSysKeyUp, 0x79, 0xE0440001), kPassMessageOn);
  EXPECT_EQ(Message(kPaint, 0, 0), kPassMessageOn);
  EXPECT_EQ(Message(kNcDestroy, 0, 0), kPassMessageOn);
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_EQ(Run("Peek", &answer, &second), 'A');
  EXPECT_EQ(Run("Peek", &answer, &second), 0) << "character and system key messages are not recorded";
  EXPECT_EQ(Run("PeekU", &answer, &second), 'A');
  EXPECT_EQ(Run("PeekU", &answer, &second), 0);

  fake.calls.clear();
  EXPECT_EQ(Message(kDestroyMessage, 5, 6), kSendMessageAgain);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"restore 0x1234 0x4000"}))
      << "own procedure back first, then the message is sent to it again";
  EXPECT_EQ(Message(kDestroyMessage, 5, 6), kPassMessageOn) << "and only once";

  fake.calls.clear();
  EXPECT_EQ(Run("Init", &answer, &second), 0);
  EXPECT_EQ(SavedWindowProc, kOwnProc);
  EXPECT_TRUE(fake.calls.empty()) << "a window destroyed is not hooked again";
}

// A failed hook leaves SavedWindowProc at 0, so the next Init tries again. The caller gets 0 from
// a failed Init just as from a repeated one.
TEST_F(KeyCommandsTest, FailedHookIsTriedAgain) {
  int32_t answer, second;
  fake.ownProc = 0;
  EXPECT_EQ(Run("Init", &answer, &second), 0);
  EXPECT_EQ(SavedWindowProc, 0);
  fake.ownProc = kOwnProc;
  EXPECT_EQ(Run("Init", &answer, &second), kOwnProc);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"hook 0x1234", "hook 0x1234"}));
}

// What the plug-in does to the window across Init, messages and its unload.
struct HookCase {
  const char* name;
  intptr_t hookGives;  // what replacing the window procedure returns
  std::vector<std::string> actions;  // "over": another procedure is put over the plug-in's
  std::vector<std::string> calls;
  std::vector<KeyMessageAction> destroyActions;  // what each "destroy" asks of the hooked procedure
};

TEST_F(KeyCommandsTest, UnloadAndHookCases) {
  const std::vector<HookCase> cases = {
      {"unloaded while hooked: the window's own procedure goes back, once",
       kOwnProc, {"Init", "unload", "unload"}, {"hook 0x1234", "restore 0x1234 0x4000"}, {}},
      {"unloaded without Init: nothing to put back", kOwnProc, {"unload"}, {}, {}},
      {"unloaded after the window was destroyed: already back",
       kOwnProc, {"Init", "destroy", "unload"}, {"hook 0x1234", "restore 0x1234 0x4000"}, {kSendMessageAgain}},
      {"unloaded after a failed hook: nothing to put back", 0, {"Init", "unload"}, {"hook 0x1234"}, {}},
      {"another procedure put over the plug-in's stays in place at unload",
       kOwnProc, {"Init", "over", "unload", "key"}, {"hook 0x1234"}, {}},
      {"another procedure put over the plug-in's stays in place at WM_DESTROY, which goes on as any message",
       kOwnProc, {"Init", "over", "destroy", "unload"}, {"hook 0x1234"}, {kPassMessageOn}},
      {"a WM_DESTROY before Init changes nothing", kOwnProc, {"destroy", "Init"}, {"hook 0x1234"}, {kPassMessageOn}},
  };
  for (const HookCase& c : cases) {
    SetUp();
    fake.calls.clear();
    fake.ownProc = c.hookGives;
    fake.windowProc = kOwnProc;
    size_t destroys = 0;
    int32_t answer, second;
    for (const std::string& action : c.actions) {
      if (action == "Init") {
        EXPECT_EQ(Run("Init", &answer, &second), c.hookGives) << c.name;
      } else if (action == "key") {
        EXPECT_EQ(Message(kKeyDownMessage, 'K'), kPassMessageOn) << c.name;
      } else if (action == "destroy") {
        ASSERT_LT(destroys, c.destroyActions.size()) << c.name;
        EXPECT_EQ(Message(kDestroyMessage, 0, 0), c.destroyActions[destroys++]) << c.name;
      } else if (action == "over") {
        fake.windowProc = 0x9000;
      } else {
        UnhookWindow(fake.System());
      }
    }
    EXPECT_EQ(destroys, c.destroyActions.size()) << c.name;
    EXPECT_EQ(fake.calls, c.calls) << c.name;
  }
}

}  // namespace
