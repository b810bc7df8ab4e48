// The disc check: runs the installer's own readers and its installation of
// every option over a CheckWorld, and collects what would go wrong.
#pragma once
#include <string>
#include <vector>

#include "check_world.h"

enum Severity { kInfo, kWarning, kError };

struct Diagnostic {
  Severity severity;
  std::string file;     // a control file in the installer's folder, or "" for the disc as a whole
  int line, column;     // from 1; 0 when it concerns the whole file
  std::string message;  // the installer's own text (UTF-8); "" when it shows none
  std::string explanation;  // one English sentence (UTF-8)
};

struct OptionResult {
  int number;
  std::string entry;     // as the option list shows it (UTF-8)
  std::string endsWith;  // the installer's fatal message that ends this installation (UTF-8); "" when it completes
  Plan plan;             // in code page 932
  long long copiedBytes;
};

struct CheckReport {
  std::vector<Diagnostic> diagnostics;
  std::string runEndsWith;  // a fatal end before any option can be chosen (UTF-8)
  std::vector<OptionResult> options;
  int errors = 0, warnings = 0;
};

struct CheckRequest {
  std::vector<std::string> discs;  // host folders: the first disc's root, then the next discs'
  std::string installerFolder;     // relative to the first root, code page 932, ending in a backslash or ""
  std::string programs;            // the Start menu's Programs folder, code page 932
  // The user's own programs folder, the default destination's parent for a
  // user of Windows Vista and later who may not write Program Files.
  std::string userPrograms = "C:\\Users\\Player\\AppData\\Local\\Programs\\";
  DiscSource* source = nullptr;    // where discs are read; 0: the host's folders
  bool measureCopies = false;      // the copied files measured, not read (their bytes are no discs' yet)
  bool asStandardUser = true;      // every option again as a user who may not write Program Files
  std::string media;               // what each disc must fit on ("cd650", ...); "" for no such check
  long long capacity = 0;          // its bytes
};

void CheckDisc(const CheckRequest& request, CheckReport* report);
