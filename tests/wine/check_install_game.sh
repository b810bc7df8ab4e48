#!/usr/bin/env bash
# Runs the options dialog's Wine test with its prefix kept, then reads the
# Start-menu shortcuts it left with lnkinfo, which parses the files on its
# own, and removes the prefix.
#   check_install_game.sh <wine-run.sh> <install_game_wine.exe>
set -u
runner=$1
test=$2
messages=$(mktemp)
run=
trap 'rm -f "$messages"; [ -n "$run" ] && rm -rf "$run"' EXIT
DEXO_WINE_KEEP=1 "$runner" "$test" 2>"$messages"
rc=$?
grep -v '^wine-run: kept ' "$messages" >&2
run=$(sed -n 's/^wine-run: kept //p' "$messages")
[ -n "$run" ] || { echo "check_install_game: no kept prefix" >&2; exit 1; }

menu=$(echo "$run"/prefix/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs/星詠みソフト/浅葱の記憶)
failures=0
fail() {
  echo "check_install_game: $*" >&2
  failures=$((failures + 1))
}

# One field of lnkinfo's "Link information", as "name: value" without the tabs.
field() {
  lnkinfo -c windows-932 "$1" | awk -F'\t+: ' -v name="$2" '{ n = $1; sub(/^\t+/, "", n); if (n == name) { print $2; exit } }'
}

# <file> <target> <working folder>
check_link() {
  local file=$menu/$1
  [ -f "$file" ] || { fail "$1 is missing"; return; }
  local want got
  for want in "Local path=$2" "Working directory=$3" "Command line arguments=" "Description=" "Icon location=" \
      "Icon index=0" "Hot Key value=0"; do
    got=$(field "$file" "${want%%=*}")
    [ "$got" = "${want#*=}" ] || fail "$1: ${want%%=*} is [$got], not [${want#*=}]"
  done
  # This lnkinfo does not report the show command; it is the header's
  # 32-bit field at byte 60.
  got=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' ')
  [ "$got" = 1 ] || fail "$1: show command $got, not 1"
}

check_link AsagiNoKioku.lnk 'C:\Games\AsagiNoKioku\asagi.exe' 'C:\Games\AsagiNoKioku\'
# Wine's link object stores the doubled backslash of an extra target as one;
# the string handed to it is checked natively.
check_link シナリオを読む.lnk 'C:\Games\AsagiNoKioku\scenario.txt' 'C:\Games\AsagiNoKioku\'

[ "$failures" = 0 ] || rc=1
exit $rc
