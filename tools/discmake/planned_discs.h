// A plan's discs as disccheck reads discs, before a byte of them is
// written: the files discmake makes from memory, the game's files by their
// size alone (a copy's bytes tell the check nothing: they are read on the
// written discs at the end).
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "disc_check.h"
#include "disc_description.h"
#include "disc_plan.h"
#include "disc_source.h"

class PlannedDiscs : public DiscSource {
 public:
  explicit PlannedDiscs(const DiscPlan& plan);
  // The disc folders to check, in order.
  std::vector<std::string> Roots() const;

  bool List(const std::string& folder, std::vector<HostEntry>* entries) override;
  std::string Join(const std::string& folder, const std::string& name) override { return folder + "/" + name; }
  FILE* Open(const std::string& path) override;
  long long Size(const std::string& path) override;
  long long Space(const std::string& root) override;

 private:
  struct Node {
    bool folder;
    const std::string* bytes;  // a file discmake makes; 0 for one measured by its size
    long long size;
    std::vector<HostEntry> entries;
  };
  std::map<std::string, Node> nodes_;  // "/disc1/game/0001" -> ...
  std::deque<std::string> made_;        // what the files discmake makes hold, kept for Open
  int discs_;
};

// The installer's own checks (disccheck's) on the planned discs, as each
// default destination's user meets them. Every error comes back as a line
// that begins with its place in the description ("game.toml:3: ..."); the
// count of errors is returned.
int CheckPlannedDiscs(const DiscDescription& description, const DiscPlan& plan, const std::string& programs,
                      std::vector<std::string>* errors);
