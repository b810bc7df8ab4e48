// The x87 control word. 32-bit builds do their floating-point arithmetic on
// the x87, whose precision and rounding the host may have left in any state
// (Direct3D commonly leaves single precision); the scopes below set what a
// computation needs and give the host its word back.
#pragma once
#include <stdint.h>

const uint16_t kX87PrecisionMask = 0x0300;
const uint16_t kX87Precision24 = 0x0000;
const uint16_t kX87Precision53 = 0x0200;
const uint16_t kX87Precision64 = 0x0300;
const uint16_t kX87RoundingMask = 0x0C00;  // 00 = to nearest, halves to even

#if defined(__i386__) || defined(__x86_64__)
inline uint16_t ReadX87ControlWord() {
  uint16_t word;
  __asm__ __volatile__("fnstcw %0" : "=m"(word) : : "memory");
  return word;
}
inline void WriteX87ControlWord(uint16_t word) {
  __asm__ __volatile__("fldcw %0" : : "m"(word) : "memory");
}
#else
inline uint16_t ReadX87ControlWord() { return 0x037F; }
inline void WriteX87ControlWord(uint16_t) {}
#endif

// Sets the precision field (and, when asked, rounding to nearest) until the
// scope ends. Put only calls into other functions inside such a scope: the
// compiler does not order arithmetic against the control word.
class X87ControlScope {
 public:
  X87ControlScope(uint16_t precision, int roundToNearest) : saved_(ReadX87ControlWord()) {
    uint16_t word = (uint16_t)((saved_ & ~kX87PrecisionMask) | precision);
    if (roundToNearest) word = (uint16_t)(word & ~kX87RoundingMask);
    WriteX87ControlWord(word);
  }
  ~X87ControlScope() { WriteX87ControlWord(saved_); }
  X87ControlScope(const X87ControlScope&) = delete;
  X87ControlScope& operator=(const X87ControlScope&) = delete;

 private:
  uint16_t saved_;
};
