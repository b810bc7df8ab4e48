// The check of a large disc: 10,000 files of 4 KiB in 100 folders, one copy
// statement per folder, checked natively; its time and the process's peak
// memory.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

#include "disc_check.h"
#include "temp_folder.h"

namespace {

const int kFolders = 100, kFilesPerFolder = 100;

std::string MakeDisc() {
  std::string root = MakeTempFolder("disccheck-bench");
  // The option line names f00\\game.exe, so the file loop must put a game.exe into the first
  // folder.
  std::string list = "\"full\", 40, \"f00\\\\game.exe\"\n";
  std::string block(4096, 'x');
  for (int d = 0; d < kFolders; ++d) {
    char folder[16];
    snprintf(folder, sizeof folder, "f%02d", d);
    mkdir((root + "/" + folder).c_str(), 0755);
    for (int f = 0; f < kFilesPerFolder; ++f) {
      char name[32];
      // The name "game.exe" has no conversion in it, so the extra argument f is ignored there; the
      // other folders begin with file000.dat.
      snprintf(name, sizeof name, f == 0 && d == 0 ? "game.exe" : "file%03d.dat", f);
      FILE* out = fopen((root + "/" + folder + "/" + name).c_str(), "wb");
      fwrite(block.data(), 1, block.size(), out);
      fclose(out);
    }
    list += std::string("\"") + folder + "\" -> \"" + folder + "\"\n";
  }
  FILE* out = fopen((root + "/filelist0.txt").c_str(), "wb");
  fputs(list.c_str(), out);
  fclose(out);
  out = fopen((root + "/install.txt").c_str(), "wb");
  fputs("caption \"Bench\"\nmaker \"Maker\"\ntitle \"Bench\"\nbland \"Brand\"\n", out);
  fclose(out);
  return root;
}

// The disc lives for the run and goes with the process.
struct BenchDisc {
  std::string root = MakeDisc();
  ~BenchDisc() { system(("rm -rf '" + root + "'").c_str()); }
};

void CheckLargeDisc(benchmark::State& state) {
  // Made at the first call and ahead of the timed loop, so writing the 10,000 files is not in the
  // measured time.
  static BenchDisc disc;
  const std::string& root = disc.root;
  CheckRequest request;
  request.discs = {root};
  request.programs = "C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
  long long files = 0;
  int errors = 0;
  for (auto _ : state) {
    CheckReport report;
    CheckDisc(request, &report);
    // Read from the last round only; a report without options counts 0 files instead of being
    // indexed.
    files = report.options.empty() ? 0 : (long long)report.options[0].plan.files.size();
    errors = report.errors;
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["files"] = (double)files;
  state.counters["errors"] = errors;
  // Linux gives ru_maxrss in KiB, so 51200 shows as 50 MiB. It is the highest mark of the whole
  // process, the making of the disc included.
  state.counters["peak_MiB"] = usage.ru_maxrss / 1024.0;
}
// A fixed count of five rounds replaces the library's own choice by elapsed time.
BENCHMARK(CheckLargeDisc)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
