// What the player's keys and clicks mean to the game, apart from where they
// come from (the key plug-in, or the window's own messages without it).
#pragma once

class KeySource {
 public:
  virtual ~KeySource() {}
  virtual int NextKeyDown() = 0;  // the next virtual-key code pressed, 0 when none is waiting
  virtual int SkipHeld() = 0;     // nonzero while Ctrl is held on the game's window
};

struct PlayerInput {
  int clicks;  // left clicks not yet taken
  int quit;    // Esc, the close box, or the window gone: the game ends
};

enum WaitOutcome { kKeepWaiting, kAdvance, kQuit };

// One look during a wait: Enter, Space or a click advance, Esc ends, a held
// Ctrl skips; other keys are dropped.
int CheckWait(KeySource& keys, PlayerInput* input);

// One look during a transition: nonzero when it must end now, as any key, a
// click, a held Ctrl or the end of the game does. Every waiting key is taken.
int TransitionMustEnd(KeySource& keys, PlayerInput* input);
