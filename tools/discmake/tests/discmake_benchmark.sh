#!/usr/bin/env bash
# discmake on a game of 10,000 files in 100 folders, 2,000,000,000 bytes of
# real (not sparse) data, against cp -al (linking) and cp -r (copying) of the
# same tree, side by side in one run; times and peak memory. With BEFORE (a
# discmake built from an earlier commit) that one runs in the same rounds.
#   discmake_benchmark.sh discmake [BEFORE]
set -eu
discmake=$1
before=${2:-}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/discmake-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
python3 - "$scratch/game" <<'PY'
import os, sys
root = sys.argv[1]
chunk = os.urandom(200000)
for f in range(100):
    folder = os.path.join(root, "data%02d" % f)
    os.makedirs(folder)
    for n in range(100):
        with open(os.path.join(folder, "file%03d.dat" % n), "wb") as out:
            out.write(chunk[: 200000 - 8] + b"%08d" % (f * 100 + n))
open(os.path.join(root, "game.exe"), "wb").write(b"MZ")
PY
printf 'MZ stand-in installer' >"$scratch/installer.exe"
sync

# <name> <output> <command...>: seconds and peak resident KiB of one run,
# the best of three rounds (the machine's write-back makes single copies noisy);
# the output is removed and the disk synced between runs.
declare -A best peak
measure() {
  local name=$1 output=$2
  shift 2
  /usr/bin/time -f "%e %M" -o "$scratch/time" "$@" >/dev/null
  read -r seconds kib <"$scratch/time"
  rm -rf "$output"
  sync
  if [ -z "${best[$name]:-}" ] || awk -v a="$seconds" -v b="${best[$name]}" 'BEGIN { exit !(a < b) }'; then
    best[$name]=$seconds
  fi
  [ "${peak[$name]:-0}" -ge "$kib" ] || peak[$name]=$kib
}
simple=(--caption ベンチ --maker ベンチ --title Bench --bland Bench --program game.exe --media dvd5
  --installer "$scratch/installer.exe" --quiet)
for round in 1 2 3; do
  measure "cp -al" "$scratch/linked" cp -al "$scratch/game" "$scratch/linked"
  measure "discmake" "$scratch/out" "$discmake" "$scratch/game" -o "$scratch/out" "${simple[@]}"
  measure "cp -r" "$scratch/copied" cp -r "$scratch/game" "$scratch/copied"
  measure "discmake --copy" "$scratch/out" "$discmake" "$scratch/game" -o "$scratch/out" --copy "${simple[@]}"
  if [ -n "$before" ]; then
    measure "before" "$scratch/out" "$before" "$scratch/game" -o "$scratch/out" "${simple[@]}"
    measure "before --copy" "$scratch/out" "$before" "$scratch/game" -o "$scratch/out" --copy "${simple[@]}"
  fi
done
names=("cp -al" "discmake" "cp -r" "discmake --copy")
[ -z "$before" ] || names+=("before" "before --copy")
for name in "${names[@]}"; do
  printf '%-18s %7.2f s  peak %7d KiB\n' "$name" "${best[$name]}" "${peak[$name]}"
done
awk -v a="${best[discmake]}" -v b="${best[cp -al]}" -v c="${best[discmake --copy]}" -v d="${best[cp -r]}" 'BEGIN {
  printf "discmake / cp -al: %.1f   discmake --copy / cp -r: %.2f\n", a / (b > 0.005 ? b : 0.005), c / (d > 0.005 ? d : 0.005) }'
[ -z "$before" ] || awk -v a="${best[before]}" -v b="${best[cp -al]}" -v c="${best[before --copy]}" -v d="${best[cp -r]}" 'BEGIN {
  printf "before: discmake / cp -al: %.1f   discmake --copy / cp -r: %.2f\n", a / (b > 0.005 ? b : 0.005), c / (d > 0.005 ? d : 0.005) }'
