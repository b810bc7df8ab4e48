// The kernels of the FPU family: single-precision ring tables, turned
// offsets rounded in double precision. On the x87 they need 53-bit precision
// and rounding to nearest (X87ControlScope). They fade through process-wide
// weight tables: one call at a time.
#pragma once
#include "whirl_frame.h"

void BlendSquareFpu(const WhirlFrame* frame);
void BlendSidesFpu(const WhirlFrame* frame);
