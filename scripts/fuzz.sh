#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs them.
#   scripts/fuzz.sh TARGET SECONDS   one target, for as long as asked
#   scripts/fuzz.sh all SECONDS      every target in turn (the test command
#                                    runs this briefly)
# The corpus grows in a scratch folder, never in the seeds; a crashing
# input is kept as build/fuzz/crashes/TARGET-<hash> and the exit code is
# not 0. Prints the executions per second of each run.
set -eu
cd "$(dirname "$0")/.."
usage() { echo "usage: scripts/fuzz.sh TARGET|all SECONDS" >&2; exit 2; }
[ $# -eq 2 ] || usage
target=$1 seconds=$2
case $seconds in ''|*[!0-9]*) usage ;; esac
targets=$(ls tests/fuzz/seeds)
if [ "$target" != all ] && ! echo "$targets" | grep -qx "$target"; then
  echo "fuzz: no target $target; the targets: $(echo $targets)" >&2
  exit 2
fi
[ "$target" = all ] || targets=$target

bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEXO_FUZZ=ON >/dev/null
cmake --build build/fuzz -j 4 --target fuzz_targets >/dev/null

mkdir -p build/fuzz/crashes
status=0
for t in $targets; do
  corpus=$(mktemp -d)
  cp tests/fuzz/seeds/"$t"/* "$corpus"/
  log=$(mktemp)
  # -rss_limit_mb: the readers hold at most a few megabytes of their own.
  if ASAN_OPTIONS=detect_leaks=1 build/fuzz/tests/fuzz/"$t" "$corpus" -max_total_time="$seconds" \
      -rss_limit_mb=1024 -timeout=10 -print_final_stats=1 -artifact_prefix=build/fuzz/crashes/"$t"- \
      >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    secs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzz: $t: $runs runs in ${seconds} s, $secs per second, no fault"
  else
    echo "fuzz: $t: FAULT (input kept under build/fuzz/crashes/)" >&2
    grep -E 'ERROR|SUMMARY|Test unit written|deadly signal|#[0-9]+ 0x' "$log" | head -30 >&2
    status=1
  fi
  rm -rf "$corpus" "$log"
done
exit $status
