// Which disc a change statement puts in: the next one that holds its probe
// file, so a list may pass over a disc it needs nothing from.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "disc_check.h"
#include "temp_folder.h"

namespace {

// Keeps three disc folders under one temporary root and deletes them when it goes out of scope,
// also after a failed ASSERT.
struct ThreeDiscs {
  std::string root;
  ThreeDiscs() {
    root = MakeTempFolder("disc-order-test");
  }
  ~ThreeDiscs() { system(("rm -rf '" + root + "'").c_str()); }
  std::string Disc(int n) const { return root + "/disc" + std::to_string(n); }
  void Write(int disc, const std::string& path, const std::string& bytes) const {
    std::string full = Disc(disc) + "/" + path;
    // Makes each parent folder in turn, starting past the root, which exists: for a/game.exe on
    // disc 1 that is disc1, then disc1/a. mkdir's failure on a folder already there is ignored.
    for (size_t slash = full.find('/', root.size() + 1); slash != std::string::npos; slash = full.find('/', slash + 1))
      mkdir(full.substr(0, slash).c_str(), 0755);
    std::ofstream(full, std::ios::binary) << bytes;
  }
};

TEST(DiscOrder, AChangePutsInTheNextDiscThatHoldsItsProbe) {
  struct Case {
    const char* name;
    const char* probe;  // the second change statement's
    int errors;
  } cases[] = {
      {"the list passes over disc 2", "disc3.id", 0},
      {"a probe on no disc: the next disc goes in, the probe is missed, the copy finds nothing", "nowhere.id", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so no files carry over from the one before.
    ThreeDiscs discs;
    discs.Write(1, "install.txt", "caption \"T\"\r\nmaker \"M\"\r\ntitle \"T\"\r\nbland \"B\"\r\n");
    discs.Write(1, "installer.exe", "MZ");
    discs.Write(1, "a/game.exe", "MZ");
    // Goes through discs 1, 2 and 3 in order and is the same in both cases, so the errors counted
    // below come from the other list.
    discs.Write(1, "filelist0.txt", "\"all\", 1, \"game.exe\"\r\n\"a\" -> \"\"\r\n"
                                    "change \"disc 2\", \"disc2.id\"\r\n\"b\" -> \"b\"\r\n"
                                    "change \"disc 3\", \"disc3.id\"\r\n\"c\" -> \"c\"\r\n");
    // Goes from disc 1 straight to the disc with c/c.dat. With disc3.id the check must skip disc
    // 2; with nowhere.id it must report both the probe and the copy, hence 2 errors.
    discs.Write(1, "filelist1.txt", std::string("\"some\", 1, \"game.exe\"\r\n\"a\" -> \"\"\r\n") +
                                        "change \"disc 3\", \"" + c.probe + "\"\r\n\"c\" -> \"c\"\r\n");
    discs.Write(2, "disc2.id", "2");
    discs.Write(2, "b/b.dat", "b");
    discs.Write(3, "disc3.id", "3");
    discs.Write(3, "c/c.dat", "c");
    CheckRequest request;
    request.discs = {discs.Disc(1), discs.Disc(2), discs.Disc(3)};
    request.programs = "C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
    CheckReport report;
    CheckDisc(request, &report);
    std::string said;
    for (const Diagnostic& d : report.diagnostics)
      if (d.severity == kError) said += d.file + ": " + d.message + " / " + d.explanation + "\n";
    EXPECT_EQ(report.errors, c.errors) << said;
    // An ASSERT, because options[0] below must exist.
    ASSERT_EQ(report.options.size(), 2u);
    EXPECT_EQ(report.options[0].endsWith, "") << said;
  }
}

}  // namespace
