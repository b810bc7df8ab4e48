/*
 * Checks how waiting keys, Ctrl, clicks and the quit flag steer a wait and a transition, then how
 * a scene is played, how frames are timed and how the text box is placed and darkened. No window
 * is needed: FakeKeys feeds chosen keys through KeySource, and RecordingStage takes the screen's
 * place behind SceneStage, logging what PlayScene asks for. The two input tests run tables of
 * cases, each with fresh keys and a fresh PlayerInput, and look at what was consumed as well as at
 * the outcome.
 */
#include "game_input.h"

#include <gtest/gtest.h>

#include <deque>

#include "frame_rate.h"
#include "scene_player.h"
#include "text_box.h"

namespace {

enum { kReturn = 0x0D, kEscape = 0x1B, kSpace = 0x20, kControl = 0x11 };

// Hands out the keys in order and then 0, the value for no key waiting, so a loop that reads until
// 0 comes to an end.
struct FakeKeys : KeySource {
  std::deque<int> keys;
  int ctrl = 0;
  int NextKeyDown() override {
    if (keys.empty()) return 0;
    int k = keys.front();
    keys.pop_front();
    return k;
  }
  int SkipHeld() override { return ctrl; }
};

TEST(GameInput, WaitAdvancesQuitsOrSkips) {
  struct Case {
    const char* what;
    std::deque<int> keys;
    int ctrl, clicks, quit;
    int outcome;
    // Shows where reading stopped: after Enter the 'A' behind it stays queued, while 'A' and 'B'
    // alone are both dropped.
    size_t keysLeft;
  } cases[] = {
      {"nothing", {}, 0, 0, 0, kKeepWaiting, 0},
      {"Enter", {kReturn, 'A'}, 0, 0, 0, kAdvance, 1},
      {"Space", {kSpace}, 0, 0, 0, kAdvance, 0},
      {"other keys are dropped", {'A', 'B'}, 0, 0, 0, kKeepWaiting, 0},
      {"other keys, then Enter", {'A', kControl, kReturn}, 0, 0, 0, kAdvance, 0},
      {"a click", {}, 0, 2, 0, kAdvance, 0},
      {"Ctrl held", {}, 1, 0, 0, kAdvance, 0},
      {"Esc", {kEscape, kReturn}, 0, 0, 0, kQuit, 1},
      {"Esc wins over a click and Ctrl", {kEscape}, 1, 1, 0, kQuit, 0},
      {"closed window", {kReturn}, 0, 1, 1, kQuit, 1},
  };
  for (Case& c : cases) {
    FakeKeys keys;
    keys.keys = c.keys;
    keys.ctrl = c.ctrl;
    PlayerInput input = {c.clicks, c.quit};
    EXPECT_EQ(CheckWait(keys, &input), c.outcome) << c.what;
    EXPECT_EQ(keys.keys.size(), c.keysLeft) << c.what;
    // Esc starts with quit at 0 and must leave it set, so that the decision outlives this call.
    EXPECT_EQ(input.quit, c.outcome == kQuit) << c.what;
    // Two clicks advance one wait only: a count left over would answer the next wait as well.
    if (c.outcome == kAdvance) {
      EXPECT_EQ(input.clicks, 0) << c.what;
    }
  }
}

TEST(GameInput, ATransitionEndsOnAnyKeyClickOrCtrl) {
  struct Case {
    const char* what;
    std::deque<int> keys;
    int ctrl, clicks, quit;
    int ends, quits;
  } cases[] = {
      {"nothing", {}, 0, 0, 0, 0, 0},
      {"any key, every waiting one taken", {'A', 'B'}, 0, 0, 0, 1, 0},
      {"a click", {}, 0, 1, 0, 1, 0},
      {"Ctrl held", {}, 1, 0, 0, 1, 0},
      {"Esc ends the game too", {'A', kEscape}, 0, 0, 0, 1, 1},
      {"closed window", {}, 0, 0, 1, 1, 1},
  };
  for (Case& c : cases) {
    FakeKeys keys;
    keys.keys = c.keys;
    keys.ctrl = c.ctrl;
    PlayerInput input = {c.clicks, c.quit};
    EXPECT_EQ(TransitionMustEnd(keys, &input), c.ends) << c.what;
    // The queue is emptied even after a key has ended the transition, so an Esc behind an 'A' is
    // still found and no key is left to answer a later wait.
    EXPECT_TRUE(keys.keys.empty()) << c.what;
    EXPECT_EQ(input.clicks, 0) << c.what;
    EXPECT_EQ(input.quit, c.quits) << c.what;
  }
}

struct RecordingStage : SceneStage {
  std::string log;
  int stopAt = -1;  // the step (from 0) that ends the game
  // Logs before deciding, so the step that stops play is in the log too. From 3 the comparison
  // sees 3, 2, 1 and then 0, which makes the fourth step return 0. From -1 the value only moves
  // away from 0, so no step stops.
  int Step(const std::string& what) {
    log += what + ";";
    return stopAt-- != 0;
  }
  int SetTitle(const char* t) override { return Step(std::string("title ") + t); }
  int ShowPicture(const SceneStatement& s) override { return Step(std::string("picture ") + s.text); }
  int ShowText(const char* t) override { return Step(std::string("text ") + t); }
  int WaitForPlayer() override { return Step("wait"); }
  int Whirl(const SceneStatement& s) override { return Step(std::string("whirl ") + s.text); }
};

TEST(ScenePlayer, PlaysInOrderAndStopsAtEndOrWhenTheGameEnds) {
  const char text[] = "title \"t\"\npicture \"a\"\ntext \"x\"\nwait\nwhirl \"b\", 10\nend\nwait\n";
  std::unique_ptr<SceneScript> script(new SceneScript);
  SceneProblem problem;
  ASSERT_EQ(ReadSceneScript(text, sizeof text - 1, script.get(), &problem), 1);

  RecordingStage all;
  // The end statement is counted though it calls nothing on the stage: six statements, five log
  // entries. The wait behind it is not played.
  EXPECT_EQ(PlayScene(*script, all), 6);
  EXPECT_EQ(all.log, "title t;picture a;text x;wait;whirl b;");

  RecordingStage quitInWait;
  quitInWait.stopAt = 3;
  // The statement that stopped play counts as well: title, picture, text and wait make 4.
  EXPECT_EQ(PlayScene(*script, quitInWait), 4);
  EXPECT_EQ(quitInWait.log, "title t;picture a;text x;wait;");

  script->count = 5;  // no end statement: the script's end ends the game
  RecordingStage toTheEnd;
  EXPECT_EQ(PlayScene(*script, toTheEnd), 5);
}

TEST(FrameRate, CountsFramesBetweenTheFirstAndLastCall) {
  FrameRate rate;
  StartFrameRate(&rate);
  EXPECT_EQ(FrameRateTenths(rate), 0);
  CountFrameCall(&rate, 1000.0);
  EXPECT_EQ(FrameRateTenths(rate), 0) << "one call spans no frame";
  CountFrameCall(&rate, 1000.0);
  EXPECT_EQ(FrameRateTenths(rate), 0) << "no time between the calls";
  // The last call comes at 1000 + 500 = 1500 ms; 30 frames in half a second are 60.0 a second, or
  // 600 tenths.
  for (int i = 1; i <= 29; ++i) CountFrameCall(&rate, 1000.0 + 1000.0 * i / 29 * 0.5);
  // 31 calls: 30 frames in 500 ms.
  EXPECT_EQ(FrameRateTenths(rate), 600);
  char title[32];
  const struct {
    int32_t tenths;
    const char* title;
  } titles[] = {{1234, "game  123.4 fps"}, {0, "game  0.0 fps"}, {5, "game  0.5 fps"}, {10, "game  1.0 fps"},
                {2147483647, "game  214748364.7 fps"}};
  for (const auto& t : titles) {
    FrameRateTitle("game", t.tenths, title, sizeof title);
    EXPECT_STREQ(title, t.title);
  }
  // Room for 8 bytes means seven characters and the zero byte.
  FrameRateTitle("a long title", 5, title, 8);
  EXPECT_STREQ(title, "a long ");
  StartFrameRate(&rate);
  EXPECT_EQ(FrameRateTenths(rate), 0);
}

TEST(TextBox, HalvesOnlyTheBoxOfABottomUpBuffer) {
  // 5 pixels wide (rows of 16 bytes, one padding byte), 70 high.
  const int32_t w = 5, h = 70;
  ASSERT_EQ(PictureRowBytes(w), 16);
  ASSERT_EQ(PictureRowBytes(640), 1920);
  std::vector<uint8_t> pixels(16 * h, 200);
  BoxRect box = {1, 60, 4, 63};
  DarkenBox(pixels.data(), w, h, box);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t i = 0; i < 16; ++i) {
      // Pixels 1 to 3 are bytes 3 to 11; the padding byte 15 must keep its 200.
      const bool inside = y >= 60 && y < 63 && i >= 3 && i < 12;
      ASSERT_EQ(pixels[(size_t)(h - 1 - y) * 16 + i], inside ? 100 : 200) << "row " << y << " byte " << i;
    }
  BoxRect sample = TextBoxRect(640, 480);
  EXPECT_EQ(sample.left, 16);
  EXPECT_EQ(sample.right, 624);
  EXPECT_EQ(sample.bottom, 464);
  // The box is a fifth of the height: 464 - 480 / 5 = 368.
  EXPECT_EQ(sample.top, 368);
  BoxRect tiny = TextBoxRect(8, 8);
  EXPECT_GE(tiny.top, 0);
  EXPECT_LE(tiny.right, 8);
}

}  // namespace
