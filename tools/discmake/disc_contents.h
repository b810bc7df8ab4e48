// What each disc of a plan holds, item by item: the one list that the
// writer writes and that the check before writing reads, so that what is
// checked is what is written.
#pragma once
#include <string>
#include <vector>

#include "disc_plan.h"

struct DiscItem {
  std::string path;   // below the disc's root, '/'-separated UTF-8
  bool folder;
  std::string bytes;  // a file discmake makes (a control file, the probe)
  std::string host;   // else the game's or the DirectX folder's file it is placed from
  long long size;     // the file's bytes
  bool game;          // one of the game's files
};

// Disc n's folders (each before what it holds) and files.
std::vector<DiscItem> DiscContents(const DiscPlan& plan, int disc);
