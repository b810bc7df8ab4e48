/*
 * Judges a fatal end: f must show exactly one new box, ownerless and with the OK type, then exit
 * normally with code 0.
 */
#include "fake_platform.h"

#include "messages.h"

std::string FakePlatform::FatalOf(const std::function<void()>& f) {
  size_t before = ui.shown.size();
  FakeExit e;
  if (!Ends(f, &e)) return "";
  if (!e.normal || e.code != 0 || ui.shown.size() != before + 1 || ui.shown.back().title != kTitleError ||
      ui.shown.back().owner != nullptr || ui.shown.back().type != kMbOk)
    return "<no fatal box>";
  return ui.shown.back().text;
}
