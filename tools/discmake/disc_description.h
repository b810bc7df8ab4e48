// What a studio says about its discs: the texts of install.txt, the game's
// program, the notes, the title picture, the DirectX folder and the install
// options. Read from a small TOML file of the studio's own, or made from
// the command line for one option that installs the whole game. All texts
// are UTF-8 here; host paths are as given, relative to the file's folder.
#pragma once
#include <map>
#include <string>
#include <vector>

struct DescribedShortcut {
  std::string name, target;  // target: a path in the game folder
};

struct DescribedOption {
  std::string name;
  std::vector<std::string> include;  // folders or files of the game folder; "." is all of it
  std::vector<DescribedShortcut> shortcuts;
};

struct DiscDescription {
  std::string caption, maker, title, bland, execmessage;
  bool hasExecmessage = false;
  std::string program;   // the game's program, a path in the game folder
  std::string comment;   // host path of the notes (UTF-8 text), or ""
  std::string picture;   // host path of the title picture (any format), or ""
  std::string directx;   // host path of the DirectX set-up folder, or ""
  std::string discName;  // the disc prompt's name of a disc, {n} its number; "" for caption + " ディスク{n}"
  std::string media;     // "" when the file names none
  // The installer's own identity on the discs: its version information
  // ("" takes the defaults: version 1.0, "<caption> インストーラー",
  // "Copyright (C) <maker>") and icon (host path of any picture, or "").
  std::string version, description, copyright, icon;
  // An Authenticode signature: host paths of the PEM certificate (chain)
  // and its PEM private key, or both "".
  std::string certificate, key;
  std::vector<DescribedOption> options;
  // Where each value was given, for the messages that refuse it: the file
  // ("" when made from the command line) and the line of each key ("caption",
  // "option.0.name", "option.0.include", "option.0.shortcuts", ...).
  std::string file;
  std::map<std::string, int> lines;
};

// false with *error saying which key is wrong where.
bool ReadDescriptionFile(const std::string& path, DiscDescription* description, std::string* error);
// The same for the file's text, read already from path.
bool ReadDescriptionText(const std::string& text, const std::string& path, DiscDescription* description,
                         std::string* error);

// Where a value was given, to begin a message: "game.toml:3: " for a key of
// the file, "--caption: " for an argument, "game.toml: " for a key the file
// lacks.
std::string DescriptionPlace(const DiscDescription& description, const std::string& key);

// The name of disc n in its prompt.
std::string DiscName(const DiscDescription& description, int n);
