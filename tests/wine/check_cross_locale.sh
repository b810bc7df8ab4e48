#!/usr/bin/env bash
# One prefix used twice: cross_locale_wine's install step under one locale,
# then its uninstall step under another, in one run folder that keeps the
# prefix and drive D: between the two.
#   check_cross_locale.sh WINE_RUN PROGRAM INSTALL_LOCALE UNINSTALL_LOCALE Disc|List
set -u
wine_run=$1 program=$2 first=$3 second=$4 from=$5
run=$(mktemp -d "${TMPDIR:-/tmp}/dexo-cross-locale.XXXXXX")
out=$run/out
trap 'rm -rf "$run"' EXIT
# One step: exactly its one test must run and pass.
step() {
  DEXO_WINE_RUN_DIR=$run DEXO_WINE_LOCALE=$1 bash "$wine_run" "$program" --gtest_filter="$2" >"$out" 2>&1
  local rc=$?
  cat "$out"
  [ $rc = 0 ] && grep -q '^\[  PASSED  \] 1 test\.' "$out"
}
echo "== install on $first"
step "$first" CrossLocale.Install || exit 1
echo "== uninstall on $second, from the ${from,,}"
step "$second" "CrossLocale.UninstallFromThe$from"
