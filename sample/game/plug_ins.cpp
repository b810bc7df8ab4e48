/*
 * Loads a plug-in library and looks up its entry point, collecting the cause of any failure in one
 * string. All failures meet at a single message box and leave both fields of the PlugIn 0, so a
 * caller needs to test only entry.
 */
#include "plug_ins.h"

#include "game_messages.h"

PlugIn LoadPlugIn(HWND owner, const GamePath& folder, const char* dllName, const char* entryName,
                  const char* without) {
  PlugIn p = {0, 0};
  char reason[128] = "";
  GamePath path;
  if (!JoinPath(folder, dllName, &path)) {
    lstrcpyA(reason, kPlugInPathTooLong);
  } else {
    if (!PathExists(path)) {
      lstrcpyA(reason, kPlugInMissing);
    } else {
      // The system's own box about a bad file would say less than ours.
      const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
      p.module = LoadLibraryAt(path);
      // Read before SetErrorMode, which might replace the code.
      const DWORD error = GetLastError();
      SetErrorMode(mode);
      if (!p.module) {
        // The code Windows gives when DllMain returns FALSE, as the whirl plug-in's does for a
        // window size it does not support.
        if (error == ERROR_DLL_INIT_FAILED)
          lstrcpyA(reason, kPlugInRefused);
        else if (error == ERROR_BAD_EXE_FORMAT)
          lstrcpyA(reason, kPlugInNotADll);
        else
          wsprintfA(reason, kPlugInError, error);
      } else {
        p.entry = (void*)GetProcAddress(p.module, entryName);
        if (!p.entry) {
          wsprintfA(reason, kPlugInNoEntry, entryName);
          FreeLibrary(p.module);
          p.module = 0;
        }
      }
    }
  }
  if (!p.entry) {
    char text[512];
    wsprintfA(text, kPlugInUnusable, dllName, reason, without);
    ShowMessage(owner, text, kNoticeTitle, MB_OK | MB_ICONWARNING);
  }
  return p;
}

void UnloadPlugIn(PlugIn* p) {
  // entry points into the module and dies with it; clearing both fields makes a second call
  // harmless.
  if (p->module) FreeLibrary(p->module);
  p->module = 0;
  p->entry = 0;
}
