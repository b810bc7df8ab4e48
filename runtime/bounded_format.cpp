// snprintf and vsnprintf of the deliverables (the C library headers route both
// here) over msvcrt.dll's _vsnprintf: the text is always terminated, and a
// text cut short gives the length the whole text needs, which callers compare
// with the buffer size. The toolchain's version asks msvcrt.dll for
// _vscprintf, which Windows 2000 lacks.
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

extern "C" int __cdecl __ms_vsnprintf(char* out, size_t size, const char* format, va_list args) {
  va_list again;
  if (size > 0) {
    va_copy(again, args);
    const int length = _vsnprintf(out, size, format, again);
    va_end(again);
    if (length >= 0 && (size_t)length < size) return length;
    out[size - 1] = '\0';
  }
  // Cut short: format again into ever larger scratch buffers for the length.
  for (size_t scratch = size < 512 ? 1024 : size * 2; scratch <= INT_MAX / 2; scratch *= 2) {
    char* text = (char*)malloc(scratch);
    if (text == NULL) break;
    va_copy(again, args);
    const int length = _vsnprintf(text, scratch, format, again);
    va_end(again);
    free(text);
    if (length >= 0 && (size_t)length < scratch) return length;
  }
  return INT_MAX;  // longer than can be measured: still more than any buffer
}

extern "C" int __cdecl __ms_snprintf(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = __ms_vsnprintf(out, size, format, args);
  va_end(args);
  return length;
}
