// The scene script: a Shift-JIS text file beside the game's program, one
// statement a line, a semicolon starting a comment that runs to the line's
// end. Read whole before anything is shown, so that a fault is reported with
// its line before the game starts.
//
//   title "text"                      the window's title
//   picture "file.bmp"                show a picture (a cut)
//   text "line"                       a line of text in a box at the bottom;
//                                     an empty text takes the box away
//   wait                              wait for Enter, Space or a click
//   whirl "file.bmp", 2000[, "l"]     whirl to the next picture for this many
//                                     milliseconds; options "l" turn it the
//                                     other way
//   end                               end the game
#pragma once
#include <stddef.h>
#include <stdint.h>

enum SceneOperation {
  kSceneTitle,
  kScenePicture,
  kSceneText,
  kSceneWait,
  kSceneWhirl,
  kSceneEnd,
};

enum {
  kSceneTextSize = 260,     // texts and file names, the zero byte included
  kSceneOptionsSize = 32,
  kMaxSceneStatements = 1000,
  kMaxSceneDuration = 60000,  // milliseconds
};

struct SceneStatement {
  int operation;
  int line;                      // counted from 1
  char text[kSceneTextSize];     // the title, the text or the picture's file name
  int32_t duration;              // whirl
  char options[kSceneOptionsSize];  // whirl
};

struct SceneScript {
  int count;
  SceneStatement statements[kMaxSceneStatements];
};

enum SceneFault {
  kSceneFine,
  kSceneUnknownStatement,
  kSceneExpectedText,        // a quoted text is missing
  kSceneUnendedText,         // no closing quote on the line
  kSceneTextTooLong,
  kSceneControlCharacter,    // a control character inside a quoted text
  kSceneHalfCharacter,       // a double-byte character cut in two
  kSceneExpectedComma,
  kSceneBadNumber,
  kSceneExtraText,           // something after a complete statement
  kSceneBadPictureName,      // empty, or reaching outside the game's folder
  kSceneTooManyStatements,
  kSceneNoPicture,           // the script shows no picture at all (line 0)
};

struct SceneProblem {
  int fault;
  int line;  // 0 when the fault is the whole script's
};

// Reads length bytes of script text. 1 with the statements in script, or 0
// with the first fault in problem.
int ReadSceneScript(const char* text, size_t length, SceneScript* script, SceneProblem* problem);
