#!/usr/bin/env bash
# Measures in one run the whirl kernels natively (Google Benchmark, with
# pixman's rotation and a frame copy beside them) and as the 32-bit DLL runs
# them under Wine, and prints the figures and their ratios.
#   run_benchmarks.sh NATIVE_BUILD WINDOWS_BUILD
# NATIVE_BUILD configured with -DDEXO_BENCHMARKS=ON (and libpixman-1-dev
# installed), WINDOWS_BUILD with the i686 toolchain; both built.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../../scripts/wine-run.sh
benchmark=$(find "$1" -name whirl_benchmark -type f | head -n 1)
timing=$(find "$2" -name whirl_timing.exe -type f | head -n 1)
[ -x "$benchmark" ] || { echo "no whirl_benchmark in $1" >&2; exit 1; }
[ -f "$timing" ] || { echo "no whirl_timing.exe in $2" >&2; exit 1; }

figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
# name nanoseconds, from the best repetition of each native benchmark.
"$benchmark" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /_min"?$/ { name = $1; gsub(/"/, "", name); sub(/_min$/, "", name); sub(/^BM_/, "native_", name);
    t = $3; if ($5 ~ /us/) t *= 1000; else if ($5 ~ /ms/) t *= 1e6; print name, t }' >> "$figures"
for size in "640 480" "800 600"; do
  "$wine_run" "$timing" $size >> "$figures"
done

awk '
  { t[$1] = $2; order[++count] = $1 }
  function ratio(label, a, b) {
    if ((a in t) && (b in t) && t[b] > 0) printf "  %-62s %6.2f\n", label, t[a] / t[b]
  }
  END {
    print "figures (microseconds per frame):"
    for (k = 1; k <= count; ++k) printf "  %-40s %10.1f\n", order[k], t[order[k]] / 1000
    split("640/480 800/600", sizes, " ")
    split("x87 mmx sse2", wine, " ")
    split("Fpu Mmx Sse2", native, " ")
    for (k = 1; k <= 2; ++k) {
      s = sizes[k]
      pixman = "native_PixmanRotation/" s
      print "ratios at " s " (to the native pixman rotation unless named):"
      for (f = 1; f <= 3; ++f) ratio("native " native[f] " kernels", "native_" native[f] "Kernels/" s, pixman)
      for (f = 1; f <= 3; ++f) ratio("32-bit " wine[f] " kernels" (f == 2 ? " (target <= 0.40)" : ""), "wine_" wine[f] "_kernels/" s, pixman)
      for (f = 1; f <= 3; ++f) ratio("32-bit whole " wine[f] " Effect frame" (f == 3 ? " (the fastest family: target <= 0.40)" : ""), "wine_" wine[f] "_effect_frame/" s, pixman)
      ratio("32-bit x87 kernels / 32-bit MMX kernels (target <= 1.8)", "wine_x87_kernels/" s, "wine_mmx_kernels/" s)
      ratio("32-bit SSE2 kernels / 32-bit MMX kernels", "wine_sse2_kernels/" s, "wine_mmx_kernels/" s)
      for (f = 1; f <= 3; ++f) ratio("32-bit " wine[f] " kernels / whole " wine[f] " Effect frame", "wine_" wine[f] "_kernels/" s, "wine_" wine[f] "_effect_frame/" s)
      ratio("32-bit MMX kernels / 32-bit frame copy", "wine_mmx_kernels/" s, "wine_frame_copy/" s)
    }
    print "whole 32-bit Effect frames without the transition set-up (the 20th part of wine_effect_setup):"
    for (k = 1; k <= 2; ++k) {
      s = sizes[k]
      for (f = 1; f <= 3; ++f) {
        name = "wine_" wine[f] "_effect_frame/" s
        if ((name in t) && ("wine_effect_setup/" s in t) && t["native_PixmanRotation/" s] > 0)
          printf "  %-62s %6.2f\n", wine[f] " at " s ", to the native pixman rotation",
            (t[name] - t["wine_effect_setup/" s] / 20) / t["native_PixmanRotation/" s]
      }
    }
    print "whole 32-bit Effect frames per second at 640 x 480:"
    for (f = 1; f <= 3; ++f) {
      name = "wine_" wine[f] "_effect_frame/640/480"
      if ((name in t) && t[name] > 0) printf "  %-62s %6.0f\n", wine[f], 1e9 / t[name]
    }
  }' "$figures"
