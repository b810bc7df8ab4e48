// SIGINT, SIGTERM and SIGHUP ask whirlpreview to stop: it then removes what it
// has begun and writes no output. Outputs are put in place with the signals
// held back, so that a stop either comes before an output is in place (none
// is left) or after it (the run is done).
#pragma once
#include <signal.h>

void CatchStopSignals();
bool StopRequested();

// While one exists, the stop signals wait.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

extern const char kStoppedMessage[];
