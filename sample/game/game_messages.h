// Every text the game shows, in Shift-JIS.
#pragma once

extern const char kErrorTitle[];
extern const char kNoticeTitle[];
extern const char kUsage[];
extern const char kScriptUnreadable[];   // %s: the script's path
extern const char kScriptTooLarge[];     // %s: the script's path
extern const char kScriptFaultAtLine[];  // %s: path, %d: line, %s: the fault
extern const char kScriptFault[];        // %s: path, %s: the fault
extern const char kPictureUnreadable[];  // %s: the picture's file name
extern const char kPictureOtherSize[];   // %s, %d x %d, then the first picture's %d x %d
extern const char kPictureTooLarge[];    // %s, %d x %d
extern const char kWindowFailed[];
extern const char kPlugInUnusable[];     // %s: DLL, %s: reason, %s: what the game does instead
extern const char kPlugInMissing[];
extern const char kPlugInRefused[];
extern const char kPlugInNotADll[];
extern const char kPlugInNoEntry[];      // %s: the entry point's name
extern const char kPlugInError[];        // %lu: the system's error code
extern const char kPlugInPathTooLong[];
extern const char kWithoutWhirl[];
extern const char kWithoutTapwatch[];
extern const char kTextFont[];

// The text for a scene-script fault code.
const char* SceneFaultText(int fault);
