// The start-up of the deliverable programs, in place of the toolchain's,
// which is built for later processors. msvcrt.dll sets itself up when it is
// loaded; what is left is to run the static constructors, have exit() run the
// static destructors, and call WinMain.
#include <windows.h>
#include <stdlib.h>

typedef void (*StaticFunction)();
// Laid out by the linker script: -1, the functions, 0.
extern "C" StaticFunction __CTOR_LIST__[];
extern "C" StaticFunction __DTOR_LIST__[];
extern "C" void __cdecl __set_app_type(int type);

// The static destructors the compiler registers, run by exit() in reverse
// order of registration, on msvcrt.dll's own table.
extern "C" int __cdecl atexit(void(__cdecl* function)()) {
  return _onexit(reinterpret_cast<_onexit_t>(function)) != NULL ? 0 : -1;
}

static void __cdecl RunDestructorList() {
  for (StaticFunction* function = __DTOR_LIST__ + 1; *function != NULL; function++) (*function)();
}

static void RunConstructorList() {
  StaticFunction* last = __CTOR_LIST__ + 1;
  while (*last != NULL) last++;
  // The linker collects them in the reverse of the order they must run in.
  for (StaticFunction* function = last - 1; function > __CTOR_LIST__; function--) (*function)();
  atexit(RunDestructorList);
}

// What follows the program's name on the command line, as WinMain expects it.
static char* ArgumentsOf(char* line) {
  if (*line == '"') {
    line++;
    while (*line != '\0' && *line != '"') line++;
    if (*line == '"') line++;
  } else {
    while ((unsigned char)*line > ' ') line++;
  }
  while (*line != '\0' && (unsigned char)*line <= ' ') line++;
  return line;
}

extern "C" void DexoProgramStart() {
  __set_app_type(2);  // a GUI program: the run-time library reports in a message box
  RunConstructorList();
  STARTUPINFOA startup;
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
  exit(WinMain(GetModuleHandleA(NULL), NULL, ArgumentsOf(GetCommandLineA()), show));
}
