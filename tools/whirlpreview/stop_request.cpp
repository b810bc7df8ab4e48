/*
 * Turns stop signals into a flag that the program polls through StopRequested, and lets a scope
 * delay their delivery.
 */
#include "stop_request.h"

#include <signal.h>
#include <string.h>

static volatile sig_atomic_t stopRequested = 0;
static const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

const char kStoppedMessage[] = "stopped; no output written";

static void RequestStop(int) { stopRequested = 1; }

void CatchStopSignals() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  for (int s : kStopSignals) sigaction(s, &action, nullptr);
}

bool StopRequested() { return stopRequested != 0; }

StopSignalsHeld::StopSignalsHeld() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int s : kStopSignals) sigaddset(&stops, s);
  sigprocmask(SIG_BLOCK, &stops, &saved_);
}

// Restores the earlier mask instead of unblocking, so an outer hold stays in force; a signal that
// waited may arrive now.
StopSignalsHeld::~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
