// The studio's game folder as the installation will hold it: every folder
// and file, sorted by name so that the same folder gives the same discs.
#pragma once
#include <string>
#include <vector>

struct GameFile {
  std::string name;  // UTF-8
  std::string host;  // host path
  long long bytes;
};

struct GameFolder {
  std::string path;     // relative, '/'-separated UTF-8; "" for the game folder itself
  std::string windows;  // the same in code page 932 with backslashes
  int parent;           // index of the parent folder; -1 for the game folder
  std::vector<GameFile> files;
};

struct GameTree {
  std::vector<GameFolder> folders;  // parents before their subfolders, [0] the game folder
};

// Reads a folder of files for the discs (the game, the DirectX set-up:
// what, as the messages name it); false with *error naming the first name
// Windows cannot hold (a character outside code page 932, a reserved name,
// two names that differ only in case) or the first entry that cannot be read.
bool ReadGameTree(const std::string& folder, const std::string& what, GameTree* tree, std::string* error);
