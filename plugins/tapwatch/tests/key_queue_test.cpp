/*
 * Tests the key queue alone, first step by step on one thread and then with a writer and a reader
 * running at once. Codes go in through WriteKeyQueue and come out through ReadKeyQueue, whose 0
 * means that nothing is waiting.
 */
#include <gtest/gtest.h>

#include <thread>

#include "key_queue.h"

namespace {

TEST(KeyQueue, EachIndexIsMovedOnlyByItsOwnSide) {
  static KeyQueue queue;
  for (int i = 1; i <= 10; ++i) WriteKeyQueue(queue, static_cast<uint8_t>(i));
  EXPECT_EQ(queue.readIndex.load(), 0);
  EXPECT_EQ(ReadKeyQueue(queue), 1);
  EXPECT_EQ(ReadKeyQueue(queue), 2);
  EXPECT_EQ(queue.writeIndex.load(), 10);
  // Emptying moves the read index from 2 up to 10 and leaves the write index alone.
  EmptyKeyQueue(queue);
  EXPECT_EQ(queue.writeIndex.load(), 10);
  EXPECT_EQ(queue.readIndex.load(), 10);
  EXPECT_EQ(ReadKeyQueue(queue), 0);
  EXPECT_EQ(queue.readIndex.load(), 10) << "reading an empty queue moves nothing";
  WriteKeyQueue(queue, 42);
  EXPECT_EQ(ReadKeyQueue(queue), 42);
}

// The window procedure and the commands on two threads: every code arrives,
// in order, as long as the writer stays less than a ring ahead.
TEST(KeyQueue, ReaderOnAnotherThreadGetsEveryCodeInOrder) {
  static KeyQueue queue;
  const int kCodes = 200000;
  // Goes from 255 back to 1 and skips 0, which the reader could not tell from an empty queue.
  auto next = [](uint8_t code) { return static_cast<uint8_t>(code == 255 ? 1 : code + 1); };
  std::thread writer([&] {
    uint8_t code = 1;
    for (int i = 0; i < kCodes; ++i, code = next(code)) {
      while (static_cast<uint8_t>(queue.writeIndex.load() - queue.readIndex.load()) >= 200) std::this_thread::yield();
      WriteKeyQueue(queue, code);
    }
  });
  uint8_t expected = 1;
  int received = 0, wrong = 0;
  while (received < kCodes) {
    uint8_t code = ReadKeyQueue(queue);
    if (code == 0) {
      std::this_thread::yield();
      continue;
    }
    // A lost or repeated code counts here, but the expectation then follows the code received, so
    // one gap is not counted again for each later code.
    if (code != expected) ++wrong;
    expected = next(code);
    ++received;
  }
  writer.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(ReadKeyQueue(queue), 0);
}

}  // namespace
