// The kernels of the FPU family: single-precision ring tables, turned
// offsets rounded in double precision. On the x87 they need 53-bit precision
// and rounding to nearest (X87ControlScope).
#pragma once
#include "whirl_frame.h"

void BlendSquareFpu(const WhirlFrame* frame);
void BlendSidesFpu(const WhirlFrame* frame);
