// Plays a scene script on a stage: the window side shows pictures and text,
// waits for the player and runs the transitions.
#pragma once
#include "scene_script.h"

class SceneStage {
 public:
  virtual ~SceneStage() {}
  // Each returns 0 when the game must end (the player quit, or the stage
  // failed and has said so), else 1.
  virtual int SetTitle(const char* title) = 0;
  virtual int ShowPicture(const SceneStatement& s) = 0;
  virtual int ShowText(const char* text) = 0;
  virtual int WaitForPlayer() = 0;
  virtual int Whirl(const SceneStatement& s) = 0;
};

// Runs the statements in order up to an end statement, the script's end, or
// the first step that ends the game. The number of statements run.
int PlayScene(const SceneScript& script, SceneStage& stage);
