// A program's version information (its RT_VERSION resource, as it lies in
// the file: UTF-16 on every Windows), read without version.dll, which
// Windows may load from the program's own folder.
#pragma once

// The value of the first string named key (such as "ProductVersion") in
// the block's StringFileInfo, in UTF-16 units without the ending zero, at
// most size - 1 of them, zero-ended; its length, -1 when the block has no
// such string or is malformed.
int VersionInfoString(const void* block, unsigned blockSize, const char* key, unsigned short* out, int size);
