// All the fakes, installed together for a test. Fatal errors end in a
// FakeExit thrown from the exit call, which Run catches.
#pragma once
#include <functional>
#include <string>

#include "fake_file_system.h"
#include "fake_processes.h"
#include "fake_store.h"
#include "fake_user_interface.h"

struct FakePlatform {
  FakeFileSystem files;
  FakeProcesses system;
  FakeUserInterface ui;
  FakeStore store;

  FakePlatform() { Install(); }
  void Install() {
    UseFiles(&files);
    UseSystem(&system);
    UseUi(&ui);
    UseStore(&store);
  }

  // Runs f; true when it ended the process (ended holds how).
  bool Ends(const std::function<void()>& f, FakeExit* ended = nullptr) {
    try {
      f();
    } catch (const FakeExit& e) {
      if (ended) *ended = e;
      return true;
    }
    return false;
  }

  // The text of the fatal message box that f ended with, or "" when f
  // returned, or when it ended without the "エラー" box (then "<no fatal box>").
  std::string FatalOf(const std::function<void()>& f);

  std::string LastMessage() const { return ui.shown.empty() ? std::string() : ui.shown.back().text; }
};
