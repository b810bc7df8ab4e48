// The kernels of the SSE2 family: the MMX family's arithmetic (ring tables
// scaled by 16384, one rounding of each fixed-point sum) four visits at a
// time. Built with SSE2 enabled; callable with a stack aligned to 4 bytes
// only, as a 32-bit Windows host may leave it.
#pragma once
#include "whirl_frame.h"

// Fades both pictures into the frame's fade buffer, which the two kernels
// then read: first in every frame. Frames come faster than the fade level
// changes, so most of them find the buffer right; whoever changes the
// pictures sets the frame's fadedLevel to -1.
void FadePicturesSse2(const WhirlFrame* frame);
void BlendSquareSse2(const WhirlFrame* frame);
void BlendSidesSse2(const WhirlFrame* frame);
