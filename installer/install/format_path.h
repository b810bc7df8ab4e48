// Joins paths into a 260-byte buffer. A result longer than 259 bytes ends the
// program with a message naming the whole path, rather than a cut-off path.
#pragma once

void FormatPath(char* out, const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 2, 3)))
#endif
    ;
