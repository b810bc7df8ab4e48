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
  HANDLE file = CreateFileA(argv[1], GENERIC_READ, 0, 0, OPEN_EXISTING, 0, 0);
  if (file == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "hold_file: cannot open %s\n", argv[1]);
    return 1;
  }
  Sleep(INFINITE);
  return 0;
}
