// Everything the discs will hold, made and checked before a byte is
// written: the game tree laid out over the media, the control files in
// code page 932 (install.txt, comment.txt, the file lists, autorun.inf), the
// title bitmap, the DirectX folder. A name or text no control file can hold
// (outside code page 932, a double quote, over its field) is refused here,
// with its place in the description; what the installer itself would
// refuse, the check of the planned discs finds (planned_discs.h).
#pragma once
#include <string>
#include <vector>

#include "disc_description.h"
#include "disc_layout.h"
#include "disc_media.h"
#include "game_tree.h"

struct DiscPlan {
  DiscMedia media;         // set by the caller
  std::string installer;   // installer.exe's bytes, set by the caller
  GameTree tree, directx;  // directx: no folders when there is none
  DiscLayout layout;
  std::string installTxt, comment, bitmap, autorun;  // bitmap "" without a picture
  std::vector<std::string> lists;                    // filelistK.txt
  std::vector<bool> directxOn;                       // [disc]: the DirectX folder goes on it
  std::string volume;                                // the images' volume name before "_N"
  std::vector<std::vector<std::string>> listKeys;    // [list][line - 1]: the description's key it comes from
  std::vector<std::string> warnings;                 // what is taken but likely not meant, with its place
};

// iso: the discs are also made into ISO images, whose limits then apply.
bool PlanDiscs(const DiscDescription& description, const std::string& game, bool iso, DiscPlan* plan,
               std::string* error);

bool ReadWholeFile(const std::string& path, std::string* bytes);
