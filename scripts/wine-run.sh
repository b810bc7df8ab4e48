#!/usr/bin/env bash
# Runs one Windows program under 32-bit Wine the way the tests need it: a
# Japanese system (code page 932) unless told another locale, a fresh prefix
# copied from a cached template (so no test sees what an earlier one left in
# the registry or the Windows folder), drive D: mapped to an empty folder for
# disc images, and a private Xvfb display.
# Exit code: the program's.
#   DEXO_WINE_DISPLAY=host  use the caller's $DISPLAY instead of a private Xvfb
#   DEXO_WINE_DISPLAY=none  no display at all (a console program)
#   DEXO_WINE_KEEP=1        keep the run's folder and print where it is
#   DEXO_DISC_SOURCE=DIR    fill drive D: with a copy of DIR
#   DEXO_DISC_LINK=PATH     map drive D: to PATH itself (a link the caller may
#                           point at another disc while the program runs)
#   DEXO_WINE_RUN_DIR=DIR   use DIR as the run's folder: its prefix is made
#                           there when missing and used again when present,
#                           the display is written to DIR/display, and DIR is
#                           never removed; another Wine program run in that
#                           prefix beside it needs TMPDIR=DIR/tmp to meet the
#                           same Wine server
#   DEXO_WINE_WAIT=1        wait for every process the program started to end
#   DEXO_WINE_DRIVE_E=DIR   map drive E: to DIR (such as a small mounted disk)
#   DEXO_WINE_VERSION=V     make Wine report Windows version V (winecfg's names:
#                           win98, win2k, winxp, ...) in the fresh prefix
#   DEXO_WINE_DLL_OVERRIDES more WINEDLLOVERRIDES entries, e.g. comctl32=n,b
#   DEXO_WINE_READ_ONLY=DIRS folders below drive_c, ':'-separated (such as
#                           "Program Files:windows/temp"), mounted read-only
#                           for the run in a mount namespace of its own, so
#                           that even root cannot write them; the program
#                           then sees DEXO_WINE_READ_ONLY_DONE=1 (unset where
#                           mounting is not allowed: the test skips itself)
#   DEXO_WINE_LOCALE=L      the system and user locale Wine runs with, a glibc
#                           locale name: ja_JP (the default; code page 932),
#                           en_US (1252), zh_CN (936), ko_KR (949), ... Wine
#                           takes both, and the ANSI and OEM code pages, from
#                           the Unix locale of each start, so one prefix may
#                           be run with two locales in turn. A locale the
#                           system lacks is compiled once with localedef into
#                           the cache beside the prefix template (no root
#                           needed) and found through LOCPATH.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# Everything of a read-only run, Wine's server included, lives in the
# namespace, and the mounts go with it.
if [ -n "${DEXO_WINE_READ_ONLY:-}" ] && [ -z "${DEXO_WINE_IN_NAMESPACE:-}" ]; then
  if unshare -m --propagation private true 2>/dev/null; then
    DEXO_WINE_IN_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$@"
  fi
  echo "wine-run: no mount namespace here; nothing is made read-only" >&2
fi
cache=${DEXO_WINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dexo-wine}
version=$(wine --version 2>/dev/null | tr -c 'A-Za-z0-9.\n' '_')
template=$cache/template-$version

locale=${DEXO_WINE_LOCALE:-ja_JP}
case $locale in
  [a-z][a-z]_[A-Z][A-Z] | [a-z][a-z][a-z]_[A-Z][A-Z]) ;;
  *) echo "wine-run: DEXO_WINE_LOCALE=$locale is no locale name such as en_US" >&2; exit 125 ;;
esac
# UTF-8 for the Unix side (file names, X's text); the Windows side's code
# pages follow from the language and country alone.
if ! locale -a 2>/dev/null | grep -qix "$locale\.utf-\?8"; then
  mkdir -p "$cache/locales"
  (
    flock 9
    if [ ! -d "$cache/locales/$locale.UTF-8" ]; then
      rm -rf "$cache/locales/$locale.UTF-8.tmp"
      # localedef's exit code 1 means warnings only: the locale is written.
      localedef -i "$locale" -f UTF-8 "$cache/locales/$locale.UTF-8.tmp" >/dev/null 2>&1
      [ -f "$cache/locales/$locale.UTF-8.tmp/LC_CTYPE" ] && mv "$cache/locales/$locale.UTF-8.tmp" "$cache/locales/$locale.UTF-8"
    fi
  ) 9>"$cache/locales/lock"
  if [ ! -d "$cache/locales/$locale.UTF-8" ]; then
    echo "wine-run: cannot compile the locale $locale with localedef" >&2
    exit 125
  fi
  export LOCPATH=$cache/locales
fi
# (This shell cannot switch to a locale compiled here: it does not read
# LOCPATH again, and says so. Wine, started afresh, does.)
export LANG=$locale.UTF-8 LC_ALL=$locale.UTF-8 2>/dev/null
export WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml=${DEXO_WINE_DLL_OVERRIDES:+;$DEXO_WINE_DLL_OVERRIDES}"

make_template() {
  mkdir -p "$cache"
  exec 9>"$cache/lock"
  flock 9
  if [ ! -f "$template/.ready" ]; then
    rm -rf "$template" "$template.tmp"
    mkdir -p "$template.tmp"
    WINEPREFIX=$template TMPDIR=$template.tmp wineboot -i >/dev/null 2>&1
    # Without a window manager Wine waits about 2 s at every window close
    # unless its X11 driver leaves the windows unmanaged.
    WINEPREFIX=$template TMPDIR=$template.tmp wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    WINEPREFIX=$template TMPDIR=$template.tmp wineserver -w
    rm -rf "$template.tmp"
    touch "$template/.ready"
  fi
  flock -u 9
}
[ -f "$template/.ready" ] || make_template

if [ -n "${DEXO_WINE_RUN_DIR:-}" ]; then
  run=$DEXO_WINE_RUN_DIR
  mkdir -p "$run"
  rm -f "$run/display"
else
  run=$(mktemp -d "${TMPDIR:-/tmp}/dexo-wine.XXXXXX")
fi
export WINEPREFIX=$run/prefix
xpid=
read_only_mounts=()
# Wine's processes, the display and the mounts end before the run's folder
# goes, also when the run is interrupted.
finish() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  for dir in "${read_only_mounts[@]}"; do umount "$dir" 2>/dev/null; done
  if [ -n "${DEXO_WINE_RUN_DIR:-}" ]; then
    rm -f "$run/display"
  elif [ -n "${DEXO_WINE_KEEP:-}" ]; then
    echo "wine-run: kept $run" >&2
  else
    rm -rf "$run"
  fi
}
trap 'finish; exit 130' INT TERM HUP
[ -d "$WINEPREFIX" ] || cp -a "$template" "$WINEPREFIX"
# Debian's Wine server keeps its sockets in a folder it makes below $TMPDIR
# and names in the prefix's file "wineserver"; a prefix copied with that name
# would share one folder in /tmp with every other run, left there for good.
# Made inside the run's folder, it goes with it.
rm -f "$WINEPREFIX/wineserver"
mkdir -p "$run/tmp"
export TMPDIR=$run/tmp
mkdir -p "$run/disc"
[ -n "${DEXO_DISC_SOURCE:-}" ] && cp -a "$DEXO_DISC_SOURCE/." "$run/disc/"
if [ -n "${DEXO_DISC_LINK:-}" ]; then
  ln -sfn "$DEXO_DISC_LINK" "$WINEPREFIX/dosdevices/d:"
else
  ln -sfn "$run/disc" "$WINEPREFIX/dosdevices/d:"
fi
export DEXO_DISC_DIR=$run/disc
[ -n "${DEXO_WINE_DRIVE_E:-}" ] && ln -sfn "$DEXO_WINE_DRIVE_E" "$WINEPREFIX/dosdevices/e:"

if [ -n "${DEXO_WINE_IN_NAMESPACE:-}" ]; then
  IFS=: read -r -a wanted <<<"$DEXO_WINE_READ_ONLY"
  made=0
  for d in "${wanted[@]}"; do
    dir=$WINEPREFIX/drive_c/$d
    mkdir -p "$dir"
    mount --bind "$dir" "$dir" 2>/dev/null || continue
    read_only_mounts+=("$dir")
    mount -o remount,bind,ro "$dir" "$dir" 2>/dev/null && made=$((made + 1))
  done
  if [ "$made" = ${#wanted[@]} ]; then export DEXO_WINE_READ_ONLY_DONE=1; else echo "wine-run: cannot mount read-only here" >&2; fi
fi

if [ "${DEXO_WINE_DISPLAY:-}" = none ]; then
  unset DISPLAY
elif [ "${DEXO_WINE_DISPLAY:-}" != host ] || [ -z "${DISPLAY:-}" ]; then
  exec 8< <(Xvfb -displayfd 7 -screen 0 1024x768x24 -nolisten tcp 7>&1 2>/dev/null & echo "pid $!"; wait)
  read -r _ xpid <&8
  read -r dnum <&8
  export DISPLAY=:$dnum
fi

[ -n "${DEXO_WINE_RUN_DIR:-}" ] && echo "${DISPLAY:-none}${xpid:+ private}" >"$run/display"

if [ -n "${DEXO_WINE_VERSION:-}" ] && ! wine winecfg /v "$DEXO_WINE_VERSION" >/dev/null 2>&1; then
  echo "wine-run: cannot make Wine report $DEXO_WINE_VERSION" >&2
  rc=125
else
  wine "$@"
  rc=$?
fi
[ -n "${DEXO_WINE_WAIT:-}" ] && wineserver -w >/dev/null 2>&1
finish
exit $rc
