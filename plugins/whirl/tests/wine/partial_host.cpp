// A host program that exports only some of the host functions. Exit code 1
// when whirl.dll (path in argument 1) loads, 2 when it refuses.
#include <windows.h>
#include <stdint.h>

#if defined(HOST_HAS_WINDOW_SIZE)
extern "C" __declspec(dllexport) void __cdecl DexoGetWindowSize(int32_t* width, int32_t* height) {
  *width = 640;
  *height = 480;
}
#endif
#if defined(HOST_HAS_DO_EVENTS)
extern "C" __declspec(dllexport) int32_t __cdecl DexoDoEvents(void) { return 0; }
#endif

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  HMODULE whirl = LoadLibraryA(argv[1]);
  if (whirl == NULL) return 2;
  FreeLibrary(whirl);
  return 1;
}
