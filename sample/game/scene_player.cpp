/*
 * Hands each statement in turn to the stage method for its operation, until one returns 0 or an
 * end statement comes.
 */
#include "scene_player.h"

int PlayScene(const SceneScript& script, SceneStage& stage) {
  for (int i = 0; i < script.count; ++i) {
    const SceneStatement& s = script.statements[i];
    int goOn = 1;
    switch (s.operation) {
      case kSceneTitle:
        goOn = stage.SetTitle(s.text);
        break;
      case kScenePicture:
        goOn = stage.ShowPicture(s);
        break;
      case kSceneText:
        goOn = stage.ShowText(s.text);
        break;
      case kSceneWait:
        goOn = stage.WaitForPlayer();
        break;
      case kSceneWhirl:
        goOn = stage.Whirl(s);
        break;
      case kSceneEnd:
        goOn = 0;
        break;
    }
    // The stopping statement counts as run: an end in third place gives 3.
    if (!goOn) return i + 1;
  }
  return script.count;
}
