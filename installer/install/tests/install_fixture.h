// What the copy tests share: a disc in D:, an installation folder with its
// log on C:, the fake platform and the fake progress window.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "fake_progress_window.h"
#include "folder_copy.h"
#include "install_run.h"
#include "installer_state.h"
#include "options_dialog.h"

struct InstallFixture : ::testing::Test {
  FakePlatform platform;
  FakeProgressWindow window;

  void SetUp() override {
    for (const char* f : {"C:", "C:\\", "C:\\game", "D:", "D:\\"}) platform.files.AddFolder(f);
    snprintf(InstallLogPath, sizeof InstallLogPath, "C:\\game\\instlog.txt");
    platform.files.AddFile(InstallLogPath, "");
  }
  // A fatal end leaves the names of the folder it was copying.
  // A run a test began and left stays out of the next test's fatal ends,
  // and so does the step an installation ended by one left set.
  void TearDown() override {
    FreeFolderNameTable();
    EndInstallRun();
    SetBeforeFileList(0);
  }

  std::vector<std::string> LogLines() const {
    std::string bytes = platform.files.FileBytes(InstallLogPath);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "a line without its CR LF";
    return lines;
  }
  std::vector<std::string> WindowPaths() const {
    std::vector<std::string> paths;
    for (const auto& w : window.shown) paths.push_back(w.paths);
    return paths;
  }
};

inline std::string Bytes(size_t size, char seed) {
  std::string s(size, 0);
  for (size_t i = 0; i < size; ++i) s[i] = (char)(seed + i * 7 + (i >> 13));
  return s;
}

typedef std::vector<std::string> Lines;
