// The kernels of the MMX family: ring tables scaled by 16384, turned offsets,
// range tests and byte offsets in packed 16-bit arithmetic. Built with MMX
// enabled; the caller runs ClearMmxState before the next floating-point work.
#pragma once
#include "whirl_frame.h"

void BlendSquareMmx(const WhirlFrame* frame);
void BlendSidesMmx(const WhirlFrame* frame);
void ClearMmxState();
