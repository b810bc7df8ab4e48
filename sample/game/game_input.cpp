/*
 * Turns waiting keys, clicks and the held skip key into one answer per look. Clicks are used up by
 * setting the count to 0, while quit stays set once it is.
 */
#include "game_input.h"

enum { kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20 };

int CheckWait(KeySource& keys, PlayerInput* input) {
  for (int key; !input->quit && (key = keys.NextKeyDown()) != 0;) {
    if (key == kVkEscape) input->quit = 1;
    // Keys behind this one stay waiting for the next look.
    if (key == kVkReturn || key == kVkSpace) return kAdvance;
  }
  if (input->quit) return kQuit;
  if (input->clicks > 0) {
    input->clicks = 0;
    return kAdvance;
  }
  return keys.SkipHeld() ? kAdvance : kKeepWaiting;
}

int TransitionMustEnd(KeySource& keys, PlayerInput* input) {
  int pressed = 0;
  for (int key; (key = keys.NextKeyDown()) != 0; pressed = 1)
    if (key == kVkEscape) input->quit = 1;
  if (input->clicks > 0) {
    input->clicks = 0;
    pressed = 1;
  }
  return pressed || input->quit || keys.SkipHeld();
}
