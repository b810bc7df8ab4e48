/*
 * Moves key codes through a ring of 256 slots whose byte-wide indices wrap from 255 to 0 by
 * themselves, so no index needs a range check.
 */
#include "key_queue.h"

void WriteKeyQueue(KeyQueue& queue, uint8_t code) {
  uint8_t write = queue.writeIndex.load(std::memory_order_relaxed);
  queue.codes[write].store(code, std::memory_order_relaxed);
  queue.writeIndex.store(static_cast<uint8_t>(write + 1), std::memory_order_release);
}

uint8_t ReadKeyQueue(KeyQueue& queue) {
  uint8_t read = queue.readIndex.load(std::memory_order_relaxed);
  // A stored code of 0 cannot be told from this empty result.
  if (read == queue.writeIndex.load(std::memory_order_acquire)) return 0;
  uint8_t code = queue.codes[read].load(std::memory_order_relaxed);
  queue.readIndex.store(static_cast<uint8_t>(read + 1), std::memory_order_release);
  return code;
}

void EmptyKeyQueue(KeyQueue& queue) {
  queue.readIndex.store(queue.writeIndex.load(std::memory_order_acquire), std::memory_order_release);
}
