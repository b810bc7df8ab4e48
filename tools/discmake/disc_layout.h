// How the game goes onto discs. The installer copies a disc folder flat into
// one installation folder, so the game's files are laid out in leaf folders
// game\0001, game\0002, ...: one for each game folder and set of options
// that install its files (a folder no option's files fill still gets an
// empty one, so that each installation creates and logs it, parents first).
// They are placed over the discs in that order, a folder too big for one
// disc split over two, and each option's file list copies its own in order,
// asking for the next disc where it is needed.
#pragma once
#include <string>
#include <vector>

#include "disc_description.h"
#include "game_tree.h"

struct DiscPiece {
  int folder;              // in the game tree
  unsigned options;        // bit n: option n installs these files
  std::vector<int> files;  // indices into the folder's files
  int disc;                // 1, 2, ...
  std::string discFolder;  // "game\0001"
};

struct DiscLayout {
  std::vector<DiscPiece> pieces;
  int discs = 0;
  std::vector<long long> optionBytes;  // what each option installs
};

struct DiscRoom {
  long long capacity;    // bytes a disc holds
  long long firstFixed;  // room the installer's files take on the first disc
  long long laterFixed;  // room a later disc's probe file takes
};

// false with *error for an include that is not in the game folder, a file
// bigger than a disc holds, or more discs than there are digits for.
bool LayOutDiscs(const GameTree& tree, const DiscDescription& description, const DiscRoom& room, DiscLayout* layout,
                 std::string* error);

// The file lists' texts (UTF-8, CR LF): one per option. lineKeys, when
// given, gets for each list and line the description's key it comes from
// ("option.0.name", "option.0.include", "disc_name", "option.0.shortcut.1").
std::vector<std::string> FileListTexts(const GameTree& tree, const DiscDescription& description,
                                       const DiscLayout& layout,
                                       std::vector<std::vector<std::string>>* lineKeys = nullptr);

// "disc2.id": the file whose presence tells the installer disc n is in.
std::string ProbeFileName(int disc);
