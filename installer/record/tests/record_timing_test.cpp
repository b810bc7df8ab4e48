// The largest log the reader accepts, and an uninstall of 10,000 files,
// timed: natively on the in-memory file system, under Wine on real files.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <string>

#include "file_system.h"
#include "install_log.h"
#include "install_record.h"
#include "installer_state.h"
#include "uninstall.h"

#ifdef _WIN32
#include "windows_platform.h"
#else
#include "fake_platform.h"
#endif

namespace {

const char kBase[] = "C:\\dexotiming\\";
// Ten file lists of 65,536 files each.
const int kLargestLog = 10 * 65536;

struct TimingTest : ::testing::Test {
#ifdef _WIN32
  // The platform has to be in place before Files() is used, so it comes first; from there on the
  // tests are the same for real and in-memory files.
  void SetUp() override {
    UseWindowsPlatform();
    Files().CreateFolder(kBase);
  }
#else
  FakePlatform platform;
  void SetUp() override { platform.files.AddFolder(kBase); }
#endif
  // An ASSERT in a helper ends only the helper, so after a failed write the test still goes on to
  // its own checks.
  void WriteLog(const std::string& path, const std::string& text) {
    FileStream* log = Files().Open(path.c_str(), kOpenWrite);
    ASSERT_TRUE(log);
    ASSERT_EQ(Files().Write(log, text.data(), (int)text.size()), (int)text.size());
    Files().Close(log);
  }
  static double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
};

// The time is printed and recorded, not judged, so a slow machine does not fail the test.
TEST_F(TimingTest, ReadingTheLargestLog) {
  std::string text;
  char line[kLogLineSize];
  for (int i = 0; i < kLargestLog; ++i) {
    // Folders repeat after a hundred files: number 655359 goes into data59. The width in %05d is a
    // minimum, so six-digit numbers are kept whole.
    snprintf(line, sizeof line, "%sdata%02d\\file%05d.dat\r\n", kBase, i % 100, i);
    text += line;
  }
  std::string path = std::string(kBase) + "instlog.txt";
  WriteLog(path, text);
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(ReadInstallLog(path.c_str()), 1);
  double ms = MillisecondsSince(start);
  EXPECT_EQ(LogLineTable.count, kLargestLog);
  EXPECT_STREQ(LogLineTable.line[kLargestLog - 1] + strlen(kBase), "data59\\file655359.dat");
  // The table is global and stays filled after a successful read, so the caller of the reader
  // frees it.
  FreeLogLineTable();
  printf("reading a log of %d lines (%zu bytes): %.1f ms\n", kLargestLog, text.size(), ms);
  RecordProperty("milliseconds", (int)ms);
}

TEST_F(TimingTest, UninstallingTenThousandFiles) {
  const int kFolders = 20, kFiles = 10000;
  std::string game = std::string(kBase) + "game\\";
  ASSERT_TRUE(Files().CreateFolder(game.c_str()));
  std::string text;
  char path[kPathSize];
  for (int f = 0; f < kFolders; ++f) {
    snprintf(path, sizeof path, "%sdata%02d\\", game.c_str(), f);
    ASSERT_TRUE(Files().CreateFolder(path));
    text += std::string(":") + path + "\r\n";
    // Each folder takes every twentieth number: folder 3 gets 3, 23, 43 and so on, 500 files in
    // all.
    for (int i = f; i < kFiles; i += kFolders) {
      snprintf(path, sizeof path, "%sdata%02d\\file%05d.dat", game.c_str(), f, i);
      FileStream* file = Files().Open(path, kOpenWrite);
      ASSERT_TRUE(file);
      Files().Write(file, "x", 1);
      Files().Close(file);
      text += std::string(path) + "\r\n";
    }
  }
  text += ">Game\r\n?software\\DexoTiming\\Title\r\n";
  WriteLog(game + "instlog.txt", text);
  strcpy(BrandKeyPath, "software\\DexoTiming");
  strcpy(RecordKeyPath, "software\\DexoTiming\\Title");
  // UninstallGame finds the log through this value; without it no log would be read.
  WriteRecordValue(game.c_str(), RecordKeyPath, "gamedir");

  // Starts after all files are written, so the time covers the uninstall alone.
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(UninstallGame(), 1);
  double ms = MillisecondsSince(start);

  for (int f = 0; f < kFolders; ++f) {
    snprintf(path, sizeof path, "%sdata%02d", game.c_str(), f);
    EXPECT_FALSE(PathExists(path)) << path;
  }
  EXPECT_FALSE(PathExists(game.c_str()));  // left empty
  char value[kPathSize];
  EXPECT_EQ(ReadRecordValue(value, RecordKeyPath, "gamedir", kPathSize), 0);
  printf("uninstalling %d files in %d folders: %.1f ms\n", kFiles, kFolders, ms);
  RecordProperty("milliseconds", (int)ms);
}

}  // namespace
