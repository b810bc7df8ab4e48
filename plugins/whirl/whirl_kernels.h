// One frame's kernels by family, for the plug-in and for the programs that
// render frames outside it.
#pragma once
#include "whirl_family.h"
#include "whirl_frame.h"

// 1 when this processor (and system) can run the family.
int WhirlFamilyRuns(WhirlFamily family);
// The fastest family that runs here.
WhirlFamily FastestWhirlFamily();

// BlendSquare and BlendSides of the family, in the arithmetic they are
// defined in whatever x87 control word the caller has, and with the MMX
// state cleared afterwards. The tables must be built for the family, and the
// SSE2 family needs the frame's fade buffer.
void RunWhirlKernels(WhirlFamily family, const WhirlFrame* frame);
