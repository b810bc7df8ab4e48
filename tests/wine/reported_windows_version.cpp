// Prints the Windows version this process is told it runs on, so that a run
// under an older reported Windows can be shown to be one:
//   "9x 4.10" for Windows 98, "NT 5.0" for Windows 2000.
#include <windows.h>
#include <stdio.h>

int main() {
  OSVERSIONINFOA version;
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return 1;
  printf("%s %lu.%lu\n", version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? "9x" : "NT", version.dwMajorVersion,
         version.dwMinorVersion);
  return 0;
}
