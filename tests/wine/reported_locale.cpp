// Prints the code pages and locales this process is told the system has, so
// that a run under another Wine locale can be shown to be one:
//   "ACP 1252 OEMCP 437 system 0409 user 0409" for en_US.
#include <windows.h>
#include <stdio.h>

int main() {
  printf("ACP %u OEMCP %u system %04lx user %04lx\n", GetACP(), GetOEMCP(), (unsigned long)GetSystemDefaultLCID(),
         (unsigned long)GetUserDefaultLCID());
  return 0;
}
