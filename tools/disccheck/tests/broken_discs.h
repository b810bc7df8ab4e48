// A small clean disc and a table of broken ones, each with one fault and the
// diagnostic disccheck must give for it. Shared by the native test and the
// Wine test, which runs the real installer on every disc of the table whose
// fault ends the installation. Control-file texts and messages are in code
// page 932 (this file's users are compiled with the Shift-JIS strings);
// paths are ASCII or UTF-8 names as the host stores them, "disc2/" for the
// second disc.
#pragma once
#include <map>
#include <string>
#include <vector>

typedef std::map<std::string, std::string> DiscFiles;  // path -> bytes; "" with remove

struct DiscChange {
  std::string path;
  std::string bytes;
  bool remove;
};

struct BrokenDisc {
  const char* name;
  std::vector<DiscChange> changes;
  const char* severity;  // "error", "warning"
  const char* file;
  int line, column;
  std::string message;  // the installer's text, "" when it shows none
  const char* explains;  // a part of the English sentence
  int errors;            // errors in the whole report
  bool fatal;            // the installer ends with message (option 0 chosen)
  const char* media = "";  // disccheck's --media
};

DiscFiles CleanDisc();
std::vector<BrokenDisc> BrokenDiscs();
DiscFiles Apply(DiscFiles files, const std::vector<DiscChange>& changes);
// The sample disc as pressed, read from the repository's sample folder,
// with stand-ins for the installer and the game's program.
DiscFiles SampleDisc(const std::string& sampleFolder);
// A 24-bit bottom-up Windows bitmap file of the size, grey.
std::string Bitmap(int width, int height);
