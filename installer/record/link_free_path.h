// What lies below a junction, symbolic link or mount point is elsewhere and
// never the installation's: the uninstall and a broken-off installation's
// rollback delete a logged path only when it is reached without one.
#pragma once

// Length of the folder that holds path: up to its last separator (a trailing
// one does not count), trail bytes stepped over; 0 when it has none.
int ParentLength(const char* path);

// No folder between root (a prefix of path ending before a separator or in
// one) and the last part of path is a reparse point. The last folder found
// clean is remembered, as the lines of one folder follow each other.
int IsReachedWithoutLink(const char* path, int rootLength);

// Forgets the folder found clean: a folder may have become a link since.
void ForgetCleanFolder();
