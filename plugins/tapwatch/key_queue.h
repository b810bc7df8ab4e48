// A ring of 256 virtual-key codes that the hooked window procedure fills and
// the "Peek" command drains.
#pragma once
#include <stdint.h>

#include <atomic>

// The queue is empty when both indices are equal; it keeps no count, so 256
// writes without a read make it look empty again and the oldest codes are
// written over.
//
// No lock is needed: the write index is stored only by the window procedure
// and the read index only by the command side, each with a single byte
// store, and a code is in its slot before the write index is released past
// it. A reader therefore never sees an index move over a slot that is not
// filled yet, and neither side can undo the other's step.
struct KeyQueue {
  std::atomic<uint8_t> codes[256];
  std::atomic<uint8_t> readIndex;
  std::atomic<uint8_t> writeIndex;
};

static_assert(std::atomic<uint8_t>::is_always_lock_free, "an index must move by one plain byte store");
static_assert(sizeof(std::atomic<uint8_t>) == 1, "an index must move by one plain byte store");

// Writer side (the window procedure).
void WriteKeyQueue(KeyQueue& queue, uint8_t code);

// Reader side (the commands): the oldest unread code, or 0 when the queue is
// empty.
uint8_t ReadKeyQueue(KeyQueue& queue);

// Reader side: drops every unread code by moving the read index up to the
// write index, which stays the writer's alone.
void EmptyKeyQueue(KeyQueue& queue);
