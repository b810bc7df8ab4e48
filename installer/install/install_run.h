// One installation run, from the user's agreement at Start until its record
// is written: what it made, so that a run broken off before then (a cancel,
// a fatal error) takes away everything it made before the program ends,
// and leaves what an earlier installation in that folder made as it was.
#pragma once

// At Start once the user agreed: from here on a fatal end rolls back.
void BeginInstallRun();
// A folder CreatePath made while a run is on (the path without a trailing
// backslash), in the order made.
void NoteFolderMade(const char* path);
// Once CreateInstallLog has returned: whether the log was there before it.
void NoteInstallLogCreated(int existedBefore);
// Appends the folder lines of the folders made so far (the installation
// folder and the parents made above it), deepest first.
void LogFoldersMadeSoFar();
// The record is written: what the run made stays.
void EndInstallRun();
// Takes away what the run made: the files its log lines name (not those the
// earlier installation's lines name as well), its lines of the log (the log
// itself when the run made it), then the folders it made, deepest first,
// when empty. ReportFatal runs it before its box.
void RollBackInstallRun();

// Compares two paths as Windows names them: ASCII letters without regard
// to case, double-byte characters whole. 0 when they are the same.
int ComparePathsFolded(const char* a, const char* b);
