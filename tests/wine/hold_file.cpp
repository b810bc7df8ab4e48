// Holds a file open, sharing nothing, until it is ended: a file in use by
// another program, for the Wine tests.
//   hold_file PATH     exit code 1 when the file cannot be opened
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: hold_file PATH\n");
    return 2;
  }
  // A test that waits for the file to be held opens it briefly, again and
  // again: an open that meets one of those is tried again.
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    file = CreateFileA(argv[1], GENERIC_READ, 0, 0, OPEN_EXISTING, 0, 0);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    Sleep(10);
  }
  if (file == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "hold_file: cannot open %s\n", argv[1]);
    return 1;
  }
  Sleep(INFINITE);
  return 0;
}
