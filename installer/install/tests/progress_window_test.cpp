/*
 * Checks, with an in-memory file system and a fake progress window, that a copy whose source
 * exists but cannot be opened shows one error box owned by the progress window, returns 0 and
 * leaves no target file.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "fake_progress_window.h"
#include "messages.h"
#include "progress_window.h"

namespace {

TEST(ProgressWindow, ASourceThatCannotBeOpenedIsToldAtOnceAndEndsTheWindowWithZero) {
  FakePlatform platform;
  FakeProgressWindow window;
  platform.files.AddFolder("D:");
  platform.files.AddFolder("D:\\data");
  platform.files.AddFile("D:\\data\\b", "b");
  // Open looks the set up by folded path, so the entry has to go through Key first.
  platform.files.unopenable.insert(FakeFileSystem::Key("D:\\data\\b"));

  EXPECT_EQ(CopyWithProgress("D:\\data\\b", "C:\\b"), 0);
  ASSERT_EQ(platform.ui.shown.size(), 1u);
  EXPECT_EQ(platform.ui.shown[0].text, "ファイル\"D:\\data\\b\"が開けません。");
  EXPECT_EQ(platform.ui.shown[0].title, kTitleError);
  EXPECT_EQ(platform.ui.shown[0].type, (unsigned)kMbOk);
  EXPECT_EQ(platform.ui.shown[0].owner, kFakeProgressWindowHandle);
  ASSERT_EQ(window.shown.size(), 1u);
  EXPECT_EQ(window.shown[0].result, 0);
  EXPECT_TRUE(window.shown[0].positions.empty());  // the bar was never set
  EXPECT_FALSE(platform.files.HasFile("C:\\b"));
}

}  // namespace
