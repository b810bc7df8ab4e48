// An installation whose log is gone (its folder deleted by hand): what it
// made outside its folder that still stands, found from the disc's own
// statements, since nothing else names it any more.
#pragma once

// The shortcut names (without ".lnk") that the file lists in the current
// folder ("filelist0.txt" ... "filelist9.txt") give, read leniently: a list
// that is not well formed gives the names it holds. Calls found(name) for each.
void ForEachListedShortcut(void (*found)(const char* name));

// For the installation in gameFolder, whose drive stands but whose log does
// not: the shortcuts in this user's Start-menu folder of maker and caption
// whose names are the title or the file lists' names, that folder and its
// maker's when empty, the folders Start made for the installation folder
// ("madedir" of the record: the outermost) when empty, then, when
// ownsRecord, the record and the programs-list entry. Nothing else.
// 1 when the log is gone and this was done; 0 (nothing done) when the log
// stands, stands aside in a rewrite ended halfway ("instlog.old"), or may
// only be out of reach (its drive is missing).
int RemoveWithoutLog(const char* gameFolder, int ownsRecord);
