// The installer's start: the disc process copies itself to the temp folder
// and relaunches from there; the copy process holds the single-instance guard
// and runs the main dialog.
#pragma once

// Holds the named mutex "dexoinstmutex" for the life of the copy process.
class InstanceGuard {
 public:
  InstanceGuard() : mutex(0) {}
  ~InstanceGuard();
  void* mutex;
};

// The argument behind the program name on a process command line.
const char* ArgumentFromCommandLine(const char* commandLine);

// Fills out (260 bytes) with "<Windows folder>\temp\" and makes sure the
// folder exists. 0 when it could not be had within the wait's bound (the user
// has then been told).
int PrepareTempFolder(char* out);

// Both generations of the process; the result is the exit code, always 0.
// With runUninstaller, the argument "/uninstall" (as the installed-programs
// list starts the uninstaller beside the game) relaunches as from the disc,
// and the copy started so runs runUninstaller instead of the main dialog.
int RunInstaller(const char* argument, InstanceGuard* guard, int (*openMainDialog)(),
                 int (*runUninstaller)() = 0);
