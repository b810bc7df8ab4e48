#!/usr/bin/env bash
# scripts/disc_test_tree.py, what run-disc.sh --test compares, without Wine:
# discmake's discs of the tests' own game, disccheck's plan of option 0, and
# a prefix laid out by hand as that installation would leave it (names in
# another case, as Windows finds them); then one fault at a time, each
# named: a file that differs, one that is missing, one not planned, a
# changed uninstaller, a missing shortcut; and what a snapshot after has
# that one before had not.
#   disc_test_tree_test.sh discmake disccheck stand_in_installer.exe
set -u
discmake=$1
disccheck=$2
installer=$3
here=$(cd "$(dirname "$0")" && pwd)
tree="python3 $here/../../../scripts/disc_test_tree.py"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/disc-test-tree.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "disc_test_tree_test: $*" >&2
  failures=$((failures + 1))
}
export LC_ALL=C.UTF-8

bash "$here/make_game.sh" "$scratch" 1000
"$discmake" "$scratch/game" -o "$scratch/out" --description "$scratch/game.toml" --media 2000000 \
  --installer "$installer" --quiet >/dev/null || fail "discmake failed"
programs='C:\users\player\Start Menu\Programs'
"$disccheck" --plan --json --programs "$programs" "$scratch"/out/disc* >"$scratch/plan.json" || fail "disccheck failed"

# The installation, laid out from the plan: folders, files from their discs,
# shortcuts, the uninstaller's files and the log.
prefix=$scratch/prefix
python3 - "$scratch/plan.json" "$prefix" "$scratch/out" <<'PY'
import json, os, shutil, sys
plan = json.load(open(sys.argv[1]))['options'][0]['plan']
prefix, discs = sys.argv[2], sys.argv[3]
def unix(p, base=None):
    rest = p.partition(':')[2].replace('\\', '/').strip('/')
    return os.path.join(base or os.path.join(prefix, 'drive_c'), rest)
os.makedirs(os.path.join(prefix, 'drive_c', 'windows'))
for f in plan['folders']:
    os.makedirs(unix(f), exist_ok=True)
for f in plan['files']:
    shutil.copyfile(unix(f['source'], os.path.join(discs, 'disc%d' % f['disc'])), unix(f['path']))
for s in plan['shortcuts']:
    open(unix(s['path']), 'w').write('link')
for line in plan['log']:
    # The uninstaller's files ("!"), each copied through its ".new".
    if line.startswith('!') and not line.lower().endswith('.new'):
        shutil.copyfile(os.path.join(discs, 'disc1', line.rsplit('\\', 1)[1]), unix(line[1:]))
gamedir = [r['value'] for r in plan['record'] if r['name'] == 'gamedir'][0]
open(os.path.join(unix(gamedir), 'instlog.txt'), 'w').write('log')
PY
printf 'WINE REGISTRY Version 2\n\n[Software\\\\Wine] 1\n' >"$prefix/user.reg"
printf 'WINE REGISTRY Version 2\n\n[Software\\\\Classes] 1\n' >"$prefix/system.reg"
game="$prefix/drive_c/Program Files/Hoshiyomi/AsagiNoKioku"
menu="$prefix/drive_c/users/player/Start Menu/Programs/星詠みソフト/浅葱の記憶"
# Windows finds a folder whatever the case of its name.
mv "$game/movie" "$game/MOVIE"

said=$($tree installed "$scratch/plan.json" 0 "$prefix" "$scratch/out") || fail "the laid-out installation: $said"
case $said in *"as planned"*) ;; *) fail "not as planned: $said" ;; esac

# One fault at a time: name | what to do | what to undo | what is said.
while IFS='|' read -r name spoil mend says; do
  [ -n "$name" ] || continue
  (cd "$game" && eval "$spoil")
  said=$($tree installed "$scratch/plan.json" 0 "$prefix" "$scratch/out")
  rc=$?
  (cd "$game" && eval "$mend")
  [ "$rc" = 1 ] || fail "$name: exit $rc, not 1"
  case $said in *"$says"*) ;; *) fail "$name: said [$said], not [$says]" ;; esac
done <<'CASES'
a file that differs|cp readme.txt ../readme.bak && echo x >>readme.txt|mv ../readme.bak readme.txt|file C:\Program Files\Hoshiyomi\AsagiNoKioku\readme.txt differs from D:\game\
a missing file|mv asagi.exe ../asagi.exe|mv ../asagi.exe asagi.exe|file C:\Program Files\Hoshiyomi\AsagiNoKioku\asagi.exe is missing
a file not planned|echo x >extra.dat|rm extra.dat|file C:\Program Files\Hoshiyomi\AsagiNoKioku\extra.dat was not planned
a changed uninstaller|cp uninst/install.txt ../i.bak && echo x >>uninst/install.txt|mv ../i.bak uninst/install.txt|uninst\install.txt is not the first disc's install.txt
a missing shortcut|mv "$menu/台詞を読む.lnk" ..|mv ../台詞を読む.lnk "$menu/"|shortcut C:\users\player\Start Menu\Programs\星詠みソフト\浅葱の記憶\台詞を読む.lnk is missing
CASES
$tree installed "$scratch/plan.json" 0 "$prefix" "$scratch/out" >/dev/null || fail "the faults were not undone"

# What is left after: a file, a folder and a registry key.
$tree snapshot "$prefix" >"$scratch/before.txt"
$tree left "$scratch/before.txt" "$scratch/before.txt" >/dev/null || fail "a snapshot against itself leaves something"
mkdir "$game/save" && echo x >"$game/save/1.dat"
printf '\n[Software\\\\Hoshiyomi\\\\AsagiNoKioku] 2\n' >>"$prefix/user.reg"
$tree snapshot "$prefix" >"$scratch/after.txt"
said=$($tree left "$scratch/before.txt" "$scratch/after.txt")
[ $? = 1 ] || fail "left: exit 0 with something left"
[ "$said" = 'C:\Program Files\Hoshiyomi\AsagiNoKioku\save\
C:\Program Files\Hoshiyomi\AsagiNoKioku\save\1.dat
HKEY_CURRENT_USER\Software\Hoshiyomi\AsagiNoKioku' ] || fail "left said: $said"

[ "$failures" = 0 ] && echo "disc_test_tree_test: passed"
[ "$failures" = 0 ]
