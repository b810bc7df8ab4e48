// Writes a plan's discs into work/disc1 ... work/discN (and discN.iso):
// the game's files hard-linked unless copy is set or the file system
// refuses, everything discmake makes with the fixed time. It stops at the
// next file once *interrupted is set.
#pragma once
#include <signal.h>

#include <string>

#include "disc_output.h"
#include "disc_plan.h"

struct WrittenFiles {
  long long placed = 0, copied = 0;  // game files, and how many of them copied rather than linked
};

bool WriteDiscs(const DiscPlan& plan, const std::string& work, bool copy, bool iso,
                const volatile sig_atomic_t* interrupted, ProgressLine* progress, WrittenFiles* count,
                std::string* error);
