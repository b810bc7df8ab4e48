// Whether this process may write a folder, asked of the file system itself:
// rights, a read-only medium and a redirected folder all answer the same way.
#pragma once

// 1 when a folder can be created in the deepest folder that exists along
// path (a folder path ending in a backslash); that folder goes into
// existing (260 bytes) either way. The probe folder made for the answer is
// removed at once. 1 without a probe where no rights can refuse it (Windows
// 98 and ME).
int CanWriteAlong(const char* path, char* existing);
