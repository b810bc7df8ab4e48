#!/usr/bin/env bash
# Measures in one run the whirl kernels natively (Google Benchmark, with
# pixman's rotation and a frame copy beside them) and as the 32-bit DLL runs
# them under Wine, and prints the figures and their ratios; with a Windows
# build of an earlier commit, the same figures of that build beside them.
#   run_benchmarks.sh NATIVE_BUILD WINDOWS_BUILD [EARLIER_WINDOWS_BUILD]
# NATIVE_BUILD configured with -DDEXO_BENCHMARKS=ON (and libpixman-1-dev
# installed), WINDOWS_BUILD with the i686 toolchain; both built. The native
# and the Wine programs take turns, three rounds of each, and every figure is
# the best of its rounds, so that a busy spell of the machine weighs on all
# of them alike.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../../scripts/wine-run.sh
benchmark=$(find "$1" -name whirl_benchmark -type f | head -n 1)
timing=$(find "$2" -name whirl_timing.exe -type f | head -n 1)
earlier=
[ $# -ge 3 ] && earlier=$(find "$3" -name whirl_timing.exe -type f | head -n 1)
[ -x "$benchmark" ] || { echo "no whirl_benchmark in $1" >&2; exit 1; }
[ -f "$timing" ] || { echo "no whirl_timing.exe in $2" >&2; exit 1; }
[ $# -lt 3 ] || [ -f "$earlier" ] || { echo "no whirl_timing.exe in $3" >&2; exit 1; }

figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
for round in 1 2 3; do
  # name nanoseconds, from the best repetition of each native benchmark.
  "$benchmark" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_min"?$/ { name = $1; gsub(/"/, "", name); sub(/_min$/, "", name); sub(/^BM_/, "native_", name);
      t = $3; if ($5 ~ /us/) t *= 1000; else if ($5 ~ /ms/) t *= 1e6; print name, t }' >> "$figures"
  for size in "640 480" "800 600"; do
    "$wine_run" "$timing" $size >> "$figures"
    if [ -n "$earlier" ]; then "$wine_run" "$earlier" $size | sed 's/^/earlier:/' >> "$figures"; fi
  done
done

awk -v earlier="$earlier" '
  { if (!($1 in t) || $2 < t[$1]) { if (!($1 in t)) order[++count] = $1; t[$1] = $2 } }
  function figure(prefix, a, b) {
    return ((prefix a) in t) && (b ~ /^native_/ ? (b in t) : ((prefix b) in t)) ? 1 : 0
  }
  # The ratio a / b now and, with an earlier build, for it; a figure of the
  # native build is the same for both.
  function ratio(label, a, b,   now, then) {
    if (!figure("", a, b)) return
    now = t[a] / t[b]
    if (earlier != "" && figure("earlier:", a, b)) {
      then = t["earlier:" a] / (b ~ /^native_/ ? t[b] : t["earlier:" b])
      printf "  %-62s %6.2f %6.2f\n", label, then, now
    } else {
      printf "  %-62s        %6.2f\n", label, now
    }
  }
  END {
    print "figures (microseconds per frame, the best of three rounds):"
    for (k = 1; k <= count; ++k) printf "  %-48s %10.1f\n", order[k], t[order[k]] / 1000
    split("640/480 800/600", sizes, " ")
    split("x87 mmx sse2", wine, " ")
    split("Fpu Mmx Sse2", native, " ")
    for (k = 1; k <= 2; ++k) {
      s = sizes[k]
      pixman = "native_PixmanRotation/" s
      print "ratios at " s " (to the native pixman rotation unless named)" (earlier != "" ? "; earlier build, now:" : ":")
      for (f = 1; f <= 3; ++f) ratio("native " native[f] " kernels", "native_" native[f] "Kernels/" s, pixman)
      for (f = 1; f <= 3; ++f) ratio("32-bit " wine[f] " kernels" (f == 2 ? " (target <= 0.40)" : ""), "wine_" wine[f] "_kernels/" s, pixman)
      for (f = 1; f <= 3; ++f) ratio("32-bit whole " wine[f] " Effect frame" (f == 3 ? " (the fastest family)" : ""), "wine_" wine[f] "_effect_frame/" s, pixman)
      for (f = 1; f <= 3; ++f) ratio("32-bit whole " wine[f] " Effect frame, the clock moving 1 ms a frame", "wine_" wine[f] "_effect_frame_moving/" s, pixman)
      ratio("32-bit x87 kernels / 32-bit MMX kernels (target <= 1.8)", "wine_x87_kernels/" s, "wine_mmx_kernels/" s)
      ratio("32-bit SSE2 kernels / 32-bit MMX kernels", "wine_sse2_kernels/" s, "wine_mmx_kernels/" s)
      for (f = 1; f <= 3; ++f) ratio("32-bit " wine[f] " kernels / whole " wine[f] " Effect frame", "wine_" wine[f] "_kernels/" s, "wine_" wine[f] "_effect_frame/" s)
      ratio("32-bit MMX kernels / 32-bit frame copy", "wine_mmx_kernels/" s, "wine_frame_copy/" s)
    }
    print "whole 32-bit Effect frames without the transition set-up (the 20th part of wine_effect_setup), to the native pixman rotation" (earlier != "" ? "; earlier build, now:" : ":")
    for (k = 1; k <= 2; ++k) {
      s = sizes[k]
      for (f = 1; f <= 3; ++f) {
        name = "wine_" wine[f] "_effect_frame/" s
        setup = "wine_effect_setup/" s
        pixman = "native_PixmanRotation/" s
        if (!((name in t) && (setup in t) && t[pixman] > 0)) continue
        now = (t[name] - t[setup] / 20) / t[pixman]
        if (earlier != "" && (("earlier:" name) in t) && (("earlier:" setup) in t))
          printf "  %-62s %6.2f %6.2f\n", wine[f] " at " s, (t["earlier:" name] - t["earlier:" setup] / 20) / t[pixman], now
        else
          printf "  %-62s        %6.2f\n", wine[f] " at " s, now
      }
    }
    # The set-up is a transition without a frame: the frame bitmap is made but
    # never written, so the first writes of its pages fall in the frames
    # ("rest"); "frame bitmap" is the 20th part of one made, written and freed.
    # The clock stands, so the frames fade both pictures once: the kernels
    # are counted without their fade, and a 20th part of that.
    print "where a whole 32-bit SSE2 Effect frame goes, microseconds (kernels without the fade, the 20th part of the fade, tables, BitBlt, the 20th part of the set-up and of a frame bitmap, the rest):"
    for (k = 1; k <= 2; ++k) {
      s = sizes[k]
      if (!(("wine_sse2_effect_frame/" s) in t) || !(("wine_frame_bitblt/" s) in t) || !(("wine_sse2_fade/" s) in t)) continue
      whole = t["wine_sse2_effect_frame/" s]; fade = t["wine_sse2_fade/" s]; kernels = t["wine_sse2_kernels/" s] - fade
      tables = t["wine_frame_tables/" s]; blt = t["wine_frame_bitblt/" s]
      setup = t["wine_effect_setup/" s] / 20; bitmap = t["wine_frame_bitmap/" s] / 20
      printf "  %-10s whole %7.1f  kernels %7.1f  fade %5.1f (once a level: %5.1f)  tables (once per millisecond pair) %5.1f  BitBlt %5.1f  set-up %5.1f (frame bitmap %5.1f, the host'"'"'s pictures the rest)  rest %5.1f\n",
        s, whole / 1000, kernels / 1000, fade / 20000, fade / 1000, tables / 1000, blt / 1000, setup / 1000, bitmap / 1000, (whole - kernels - fade / 20 - blt - setup) / 1000
    }
    print "whole 32-bit Effect frames per second at 640 x 480" (earlier != "" ? "; earlier build, now:" : ":")
    for (f = 1; f <= 3; ++f) {
      name = "wine_" wine[f] "_effect_frame/640/480"
      if (!((name in t) && t[name] > 0)) continue
      if (earlier != "" && (("earlier:" name) in t)) printf "  %-62s %6.0f %6.0f\n", wine[f], 1e9 / t["earlier:" name], 1e9 / t[name]
      else printf "  %-62s        %6.0f\n", wine[f], 1e9 / t[name]
    }
  }' "$figures"
