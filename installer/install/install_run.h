// One installation run, from the user's agreement at Start until its record
// is written: what it made, so that a run broken off before then (a cancel,
// a fatal error) takes away everything it made before the program ends,
// and leaves what an earlier installation in that folder made as it was.
#pragma once
#include "user_interface.h"

// At Start once the user agreed, before anything is made in folder: from
// here on a fatal end rolls back, and the record key holds a mark of the run
// ("instrun", the folder) that a later start finds if the process is ended.
void BeginInstallRun(const char* folder);
// A folder CreatePath made while a run is on (the path without a trailing
// backslash), in the order made.
void NoteFolderMade(const char* path);
// Once CreateInstallLog has returned: appends the run's begin line, and
// learns which files the earlier lines name.
void NoteInstallLogCreated(int existedBefore);
// Appends the lines of the folders made so far (the installation folder and
// the parents made above it), deepest first.
void LogFoldersMadeSoFar();
// Before a copy writes over destination: a file there that no earlier line
// names is the player's, and steps aside under a temporary name in its
// folder, logged first, until the run completes.
void KeepPlayersFile(const char* destination);
// The outermost folder Start made for the installation folder, with its
// trailing backslash; 0 when Start made none.
int OutermostFolderMade(char* out);
// Appends the run's completion line, once its record is written: what it made stays.
void CompleteInstallRun();
// The record is written (or Start went no further): the mark goes, and a
// completed run's kept files with it.
void EndInstallRun();
// Takes away what the run made, by its lines of the log: the files they name
// (not those that earlier lines name as well), the player's files put back,
// its lines of the log (the log itself when it had no others), then the
// folders it made, deepest first, when empty. ReportFatal runs it before its
// box.
void RollBackInstallRun();
// At start: a run whose mark stands was ended with its process (the caller
// holds the single-instance mutex, so no installer runs it). Asks, owned by
// owner, and takes it back as RollBackInstallRun would; a process ended
// during that leaves the mark for the next start. 1 when taken back.
int TakeBackInterruptedRun(WindowHandle owner);

// Compares two paths as Windows names them: ASCII letters without regard
// to case, double-byte characters whole. 0 when they are the same.
int ComparePathsFolded(const char* a, const char* b);
