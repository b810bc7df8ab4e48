#!/usr/bin/env bash
# discmake from the outside, on the tests' own game (make_game.sh):
#  - on CDs (cd650) with a movie folder of 900 MB (sparse files): the discs
#    pass disccheck, each fits the media as xorriso measures the image, and
#    the movie folder is split over two discs into one destination;
#  - ISO images of a small layout: Joliet lists the Japanese names, the
#    image's files equal the disc folder's, the same input gives the same
#    bytes, files are hard-linked unless --copy;
#  - bad input: a clear error, exit 2, nothing written; interrupted while
#    it writes: exit 2, nothing left.
#  - the studio's identity: the installer on the discs carries the
#    description's version information, icon and manifest identity, none
#    of the sample's names, the same bytes each time.
# The installer on the discs is a stand-in (a Windows program with the
# shipped installer's icon and manifest): the native build has none, and
# nothing here runs it.
#   discmake_test.sh discmake disccheck stand_in_installer.exe check_program_resources.sh
set -u
discmake=$1
disccheck=$2
stand_in=$3
check_resources=$4
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/discmake-test.XXXXXX")
# Files xorriso extracts keep the image's read-only modes, which stop an
# ordinary user's rm -rf (root's goes through).
remove() { chmod -R u+w "$@" 2>/dev/null; rm -rf "$@"; }
trap 'remove "$scratch"' EXIT
trap 'exit 130' INT TERM
installer=$scratch/installer.exe
cp "$stand_in" "$installer"
failures=0
fail() {
  echo "discmake_test: $*" >&2
  failures=$((failures + 1))
}
make() { "$discmake" "$@" --installer "$installer" --quiet; }
simple=(--caption 浅葱の記憶 --maker 星詠みソフト --title AsagiNoKioku --bland Hoshiyomi --program asagi.exe)
export LC_ALL=C.UTF-8

# CDs.
cd650=681984000
big=$scratch/big
bash "$here/make_game.sh" "$big" 300000000
if make "$big/game" -o "$big/out" --description "$big/game.toml" --media cd650 >"$big/said.txt"; then
  discs=("$big"/out/disc*)
  [ "${#discs[@]}" -ge 2 ] || fail "900 MB of movie fit on one CD"
  grep -q "0 errors, 0 warnings" "$big/said.txt" || { cat "$big/said.txt"; fail "discmake's checks found something"; }
  "$disccheck" --media cd650 "${discs[@]}" >"$big/check.txt" ||
    { cat "$big/check.txt"; fail "disccheck finds errors on the CDs"; }
  for d in "${discs[@]}"; do
    sectors=$(xorriso -as mkisofs -quiet -input-charset UTF-8 -iso-level 2 -J -joliet-long -r -print-size "$d" 2>/dev/null)
    [ -n "$sectors" ] && [ $((sectors * 2048)) -le $cd650 ] || fail "$(basename "$d") takes $sectors sectors, more than a CD"
  done
  [ "$(iconv -f cp932 -t utf-8 "$big/out/disc1/filelist0.txt" | grep -c -- '-> "movie"')" = 2 ] ||
    fail "the movie folder is not in two statements"
  [ "$(stat -c %h "$big/out/disc1/game/0001/asagi.exe")" = 2 ] || fail "the game's files are not hard-linked"
else
  cat "$big/said.txt"
  fail "discmake failed on CDs"
fi

# No disc wasted: three folders of 6 MB (six files of 1 MB each) on media
# of 10 MB take two discs, the middle one split where the first disc fills.
six=$scratch/six
mkdir -p "$six/game"/{a,b,c}
printf 'MZ' >"$six/game/game.exe"
for f in a b c; do for n in 1 2 3 4 5 6; do truncate -s 1048576 "$six/game/$f/$n.dat"; done; done
if make "$six/game" -o "$six/out" "${simple[@]/asagi.exe/game.exe}" --media 10485760 >"$six/said.txt"; then
  [ "$(ls "$six/out")" = "$(printf 'disc1\ndisc2')" ] || fail "three folders of 6 MB on 10 MB media: $(ls "$six/out")"
else
  cat "$six/said.txt"
  fail "discmake failed on 10 MB media"
fi

# ISO images, twice, and once copied.
small=$scratch/small
bash "$here/make_game.sh" "$small" 800000
make "$small/game" -o "$small/out" --description "$small/game.toml" --media 2000000 --iso >/dev/null ||
  fail "discmake --iso failed"
sleep 1  # another second on the clock must not change a byte
make "$small/game" -o "$small/again" --description "$small/game.toml" --media 2000000 --iso --copy >/dev/null ||
  fail "discmake --iso --copy failed"
for iso in "$small"/out/disc*.iso; do
  name=$(basename "$iso" .iso)
  joliet=$(xorriso -read_fs norock -indev "$iso" -find / -type f 2>/dev/null | tr -d "'" | sed 's|^/||' | sort)
  folder=$(cd "$small/out/$name" && find . -type f | sed 's|^\./||' | sort)
  [ "$joliet" = "$folder" ] || fail "$name.iso's Joliet names are not the folder's: $joliet"
  remove "$scratch/extracted"
  [ ! -e "$scratch/extracted" ] || fail "the last image's extracted files cannot be removed"
  xorriso -read_fs norock -osirrox on -indev "$iso" -extract / "$scratch/extracted" >/dev/null 2>&1
  diff -r "$scratch/extracted" "$small/out/$name" >/dev/null || fail "$name.iso's files differ from the folder's"
  cmp -s "$iso" "$small/again/$name.iso" || fail "$name.iso differs from one made again"
  diff -r "$small/out/$name" "$small/again/$name" >/dev/null || fail "$name differs from one made again"
done
for iso in "$small"/out/disc*.iso; do xorriso -read_fs norock -indev "$iso" -find / 2>/dev/null; done |
  grep -q "/game/[0-9]*/表示.txt" || fail "Joliet does not list 表示.txt"
[ "$(stat -c %h "$small/again/disc1/game/0001/asagi.exe")" = 1 ] || fail "--copy did not copy"
[ "$(identify -format '%m %wx%h %[channels]' "$small/out/disc1/installer.bmp")" = "BMP3 256x256 srgb" ] ||
  fail "installer.bmp is $(identify -format '%m %wx%h %[channels]' "$small/out/disc1/installer.bmp")"
# 320 x 200 fitted into 256 x 160, centred on black.
[ "$(convert "$small/out/disc1/installer.bmp" -format '%[pixel:p{128,10}] %[pixel:p{128,250}]' info:)" = \
  "srgb(0,0,0) srgb(0,0,0)" ] || fail "the title picture is not centred on black"
[ "$(convert "$small/out/disc1/installer.bmp" -format '%[pixel:p{128,128}]' info:)" = "srgb(128,128,192)" ] ||
  fail "the title picture is not in installer.bmp"
[ "$(od -An -tu2 -j28 -N2 "$small/out/disc1/installer.bmp" | tr -d ' ')" = 24 ] || fail "installer.bmp is not 24-bit"
printf '[autorun]\r\nopen=installer.exe\r\nicon=installer.exe,0\r\nlabel=浅葱の記憶\r\n' | iconv -f utf-8 -t cp932 |
  cmp -s - "$small/out/disc1/autorun.inf" || fail "autorun.inf is not as pressed discs carry it"

# The DirectX set-up is offered from the disc in the drive when an
# installation ends: on the first disc and on each an option ends on.
mkdir -p "$small/DirectX/sub" && printf 'MZ set-up' >"$small/DirectX/dxsetup.exe" && printf 'x' >"$small/DirectX/sub/a.cab"
make "$small/game" -o "$small/dx" --description "$small/game.toml" --media 2000000 --directx "$small/DirectX" \
  >/dev/null || fail "discmake --directx failed"
for d in disc1 disc3; do
  diff -r "$small/DirectX" "$small/dx/$d/DirectX" >/dev/null || fail "$d lacks the DirectX folder"
done
[ ! -e "$small/dx/disc2/DirectX" ] || fail "the DirectX folder is on disc 2, where no installation ends"

# The simple case: one option that installs the whole folder.
make "$small/game" -o "$small/simple" --caption 浅葱の記憶 --maker 星詠みソフト --title AsagiNoKioku --bland Hoshiyomi \
  --program asagi.exe --execmessage ゲームを起動します。 --picture "$small/title.png" --comment "$small/notes.txt" \
  >/dev/null || fail "the simple case failed"
[ "$(ls "$small/simple/disc1" | grep -c '^filelist')" = 1 ] || fail "the simple case has more than one option"
[ "$(iconv -f cp932 -t utf-8 "$small/simple/disc1/filelist0.txt" | head -n 1)" = $'"標準インストール", 3, "asagi.exe"\r' ] ||
  fail "the simple case's option is $(iconv -f cp932 -t utf-8 "$small/simple/disc1/filelist0.txt" | head -n 1)"
printf 'caption "浅葱の記憶"\r\nmaker "星詠みソフト"\r\ntitle "AsagiNoKioku"\r\nbland "Hoshiyomi"\r\nexecmessage "ゲームを起動します。"\r\n' |
  iconv -f utf-8 -t cp932 | cmp -s - "$small/simple/disc1/install.txt" || fail "the simple case's install.txt differs"
# One disc: disccheck reads its title picture with the installer's own reader.
[ -d "$small/simple/disc1" ] && [ ! -e "$small/simple/disc2" ] || fail "the simple case is not one CD"
said=$("$disccheck" "$small/simple/disc1")
case $said in *"0 errors, 0 warnings"*) ;; *) fail "disccheck on the simple case: $said" ;; esac

# The studio's identity on its installer; a Shift-JIS name whose second
# byte is 0x5C (ソ), a backslash and quotes in the copyright.
studio=$scratch/studio
bash "$here/make_game.sh" "$studio" 1000
sed -i 's/^caption = .*/caption = "海辺の約束"/; s/^maker = .*/maker = "ソフト工房"/; s/^title = .*/title = "UmibeNoYakusoku"/;
  s/^bland = .*/bland = "Namisoft"/' "$studio/game.toml"
sed -i '/^picture/a version = "2.5.1"\nicon = "title.png"\ncopyright = "(C) 2027 ソフト工房 \\\\ \\"波\\""' "$studio/game.toml"
# Signed with a certificate of its own (made here, so its key is new each run).
openssl req -x509 -newkey rsa:2048 -nodes -subj "/CN=ソフト工房" -days 3650 -keyout "$studio/key.pem" \
  -out "$studio/certificate.pem" 2>/dev/null
{ printf 'certificate = "certificate.pem"\nprivate_key = "key.pem"\n' && cat "$studio/game.toml"; } >"$studio/signed.toml"
make "$studio/game" -o "$studio/out" --description "$studio/signed.toml" >/dev/null || fail "discmake failed on the studio's game"
sleep 1  # another second on the clock must not change the signature
make "$studio/game" -o "$studio/again" --description "$studio/signed.toml" >/dev/null || fail "discmake failed again"
program=$studio/out/disc1/installer.exe
cmp -s "$program" "$studio/again/disc1/installer.exe" || fail "the studio's installer differs when made again"
osslsigncode verify -in "$program" -CAfile "$studio/certificate.pem" >"$studio/verify.txt" 2>&1 ||
  { cat "$studio/verify.txt"; fail "the installer's signature does not verify"; }
bash "$check_resources" --no-game-names "$program" >"$studio/check.txt" || { cat "$studio/check.txt"; fail "the studio's installer"; }
# The version block is UTF-16 throughout: its values come out one a line.
wrestool -x --raw --type=16 --name=1 --language=1041 "$program" | iconv -c -f UTF-16LE -t UTF-8 | tr '\0' '\n' \
  >"$studio/version.txt"
for value in "ソフト工房" "海辺の約束 インストーラー" "海辺の約束" "2.5.1" '(C) 2027 ソフト工房 \ "波"'; do
  grep -qxF -- "$value" "$studio/version.txt" || fail "the installer's version information lacks $value"
done
[ "$(od -An -tx1 -v "$program" | tr -d ' \n' | grep -o 'bd04effe000001000500020000000100' | wc -l)" = 1 ] ||
  fail "the installer's FILEVERSION is not 2.5.1.0"
wrestool -x --raw --type=24 --name=1 "$program" | grep -q 'name="Namisoft_UmibeNoYakusoku.Installer" version="2.5.1.0"' ||
  fail "the manifest's identity is not the studio's"
[ "$(wrestool -l --type=3 "$program" | wc -l)" = 3 ] || fail "the icon is not the title picture's 48, 32 and 16 pixels"

# Bad input: case name | what to set up | arguments | what the error says.
bad=$scratch/bad
bash "$here/make_game.sh" "$bad" 1000
cp -a "$bad/game" "$bad/latin" && printf 'x' >"$bad/latin/データ/café.txt"
cp -a "$bad/game" "$bad/minus" && printf 'x' >"$bad/minus/データ/minus−sign.txt"
cp -a "$bad/game" "$bad/peruser" && mkdir "$bad/peruser/$(printf 'f%.0s' {1..150})" &&
  printf 'x' >"$bad/peruser/$(printf 'f%.0s' {1..150})/$(printf 'n%.0s' {1..55}).txt"
sed '1s/.*/caption = "浅葱:記憶"/' "$bad/game.toml" >"$bad/colon.toml"
sed "1s/.*/caption = \"$(printf 'c%.0s' {1..259})\"/" "$bad/game.toml" >"$bad/long.toml"
sed '10s/.*/name = "標準−"/' "$bad/game.toml" >"$bad/minus.toml"
sed '1s/$/、/' "$bad/game.toml" >"$bad/reproducer.toml"
sed '2s/.*/maker = 3/' "$bad/game.toml" >"$bad/typed.toml"
sed '3s/.*/title = "Asagi:NoKioku"/' "$bad/game.toml" >"$bad/title.toml"
cp -a "$bad/game" "$bad/deep" && long=$(printf 'f%.0s' {1..200}) && mkdir "$bad/deep/$long" &&
  printf 'x' >"$bad/deep/$long/$(printf 'n%.0s' {1..60}).txt"
cp -a "$bad/game" "$bad/huge" && truncate -s 700000000 "$bad/huge/movie/huge.dat"
cp -a "$bad/game" "$bad/fourgig" && truncate -s 4294967296 "$bad/fourgig/movie/huge.dat"
cp -a "$bad/game" "$bad/looped" && ln -s .. "$bad/looped/データ/up"
cp -a "$bad/game" "$bad/logged" && printf 'x' >"$bad/logged/InstLog.txt"
mkdir "$bad/full" && printf 'x' >"$bad/full/kept.txt"
sed 's/^maker = .*/maker = "Café"/' "$bad/game.toml" >"$bad/cafe.toml"
sed 's/^include = \["\."\]/include = ["nothing"]/' "$bad/game.toml" >"$bad/nothing.toml"
printf 'colour = "blue"\n' | cat - "$bad/game.toml" >"$bad/unknown.toml"
sed '/^picture/a version = "1.x"' "$bad/game.toml" >"$bad/badversion.toml"
while IFS='|' read -r name game description out says; do
  [ -n "$name" ] || continue
  args=("$bad/$game" -o "$bad/$out")
  if [ "$description" = simple ]; then args+=("${simple[@]}"); else args+=(--description "$bad/$description"); fi
  [ "$name" = "4 GiB file in an ISO" ] && args+=(--iso --media dvd5)
  [ "$name" = "a file larger than a CD" ] && args+=(--media cd650)
  [ "$name" = "a missing DirectX folder" ] && args+=(--directx "$bad/nodx")
  [ "$name" = "a title picture that is none" ] && printf 'not a picture' >"$bad/junk.bmp" && args+=(--picture "$bad/junk.bmp")
  before=$(ls -A "$bad/$out" 2>/dev/null)
  said=$(make "${args[@]}" 2>&1)
  rc=$?
  [ "$rc" = 2 ] || fail "$name: exit $rc, not 2"
  case $said in *"$says"*) ;; *) fail "$name: said [$said], not [$says]" ;; esac
  [ "$(ls -A "$bad/$out" 2>/dev/null)" = "$before" ] || fail "$name: something was written"
done <<'CASES'
a name outside code page 932|latin|simple|o1|"データ/café.txt": U+00E9 "é" at character 8 is not in code page 932
a name Windows reads back as another|minus|simple|o11|"データ/minus−sign.txt": U+2212 "−" at character 10 is not in code page 932
a text outside code page 932|game|cafe.toml|o2|maker "Café": U+00E9 "é" at character 4 is not in code page 932
a path over the limit|deep|simple|o3|The path C:\Program Files\Hoshiyomi\AsagiNoKioku\ffff
a path over the limit only for a standard user|peruser|game.toml|o13|game.toml:11: The path C:\Users\Player\AppData\Local\Programs\Hoshiyomi\AsagiNoKioku\ffff
a caption Start refuses|game|colon.toml|o14|colon.toml:1: The caption of install.txt cannot name one Start-menu folder
a title that names no folder|game|title.toml|o20|title.toml:3: The default destination with the title behind it is no folder
a caption over its log line|game|long.toml|o15|long.toml:1: The caption must fit an install-log line behind its marker: it is 259 bytes
a text Windows reads back as another|game|minus.toml|o16|minus.toml:10: option 0's name "標準−": U+2212 "−" at character 3 is not in code page 932
a character outside a string|game|reproducer.toml|o17|reproducer.toml:1:18: U+3001 "、" stands outside a string
a value of another type|game|typed.toml|o18|typed.toml:2: maker must be a string
a missing DirectX folder|game|simple|o19|--directx: the DirectX set-up folder
a title picture that is none|game|simple|o21|junk.bmp cannot be read: improper image header
a non-empty output folder|game|simple|full|the output
a missing game folder|missing|simple|o4|the game folder
a file larger than a CD|huge|game.toml|o5|"movie/huge.dat" (700000000 bytes) is larger than one disc holds
4 GiB file in an ISO|fourgig|game.toml|o6|an ISO 9660 image holds files of at most 4 GiB - 1 bytes
an include not in the game|game|nothing.toml|o7|nothing.toml:11: option 0 includes "nothing", which is not in the game folder
an unknown key|game|unknown.toml|o8|colour is not a key discmake knows
an output inside the game|game|simple|game/inside|is inside the game folder
a folder that is a link|looped|simple|o9|the game's folder "データ/up" is a symbolic link
a file where the install log goes|logged|simple|o10|"InstLog.txt" would be overwritten by the install log
a malformed version|game|badversion.toml|o11|version "1.x" must be one to four numbers
CASES

# Taken, but with a warning and its place: a disc name without {n}, or with
# {N}; two options of one name; an empty execmessage; a CR alone in the notes.
warned=$scratch/warned
bash "$here/make_game.sh" "$warned" 800000
printf 'one\rtwo\r\nthree\n' >"$warned/notes.txt"
sed -e '5a execmessage = ""' -e '5a disc_name = "ディスク{N}"' -e 's/^name = "最小インストール"/name = "標準インストール"/' \
  "$warned/game.toml" >"$warned/warned.toml"
if make "$warned/game" -o "$warned/out" --description "$warned/warned.toml" --media 2000000 >"$warned/said.txt"; then
  for says in 'warned.toml:6: execmessage is empty' 'warned.toml:7: disc_name has no {n}' 'warned.toml:7: disc_name has {N}' \
    'warned.toml:17: option 1 has the name of option 0' 'warned.toml:8: the notes' 'have a CR without an LF on line 1'; do
    grep -qF -- "$says" "$warned/said.txt" || fail "no warning [$says] in: $(cat "$warned/said.txt")"
  done
  grep -q "0 errors, 5 warnings" "$warned/said.txt" || fail "the warnings are not counted: $(tail -n 1 "$warned/said.txt")"
else
  cat "$warned/said.txt"
  fail "discmake refused a description it should take with warnings"
fi

# Interrupted while it writes (once its work folder is there): nothing stays.
many=$scratch/many
mkdir -p "$many/game"
printf 'MZ' >"$many/game/game.exe"
for f in $(seq -w 1 40); do
  mkdir "$many/game/d$f"
  for n in $(seq -w 1 250); do : >"$many/game/d$f/f$n"; done
done
"$discmake" "$many/game" -o "$many/out" "${simple[@]/asagi.exe/game.exe}" --installer "$installer" --copy 2>/dev/null &
pid=$!
until compgen -G "$many/out/.discmake-*" >/dev/null || ! kill -0 $pid 2>/dev/null; do sleep 0.01; done
kill -INT $pid 2>/dev/null
wait $pid
rc=$?
[ "$rc" = 2 ] || fail "interrupted: exit $rc, not 2"
[ ! -e "$many/out" ] || fail "interrupted: $(ls -A "$many/out") left in the output"

# Interrupted while the installer gets its resources: nothing written,
# nothing left in the temporary folder.
mkdir "$scratch/tmp"
TMPDIR=$scratch/tmp "$discmake" "$studio/game" -o "$studio/stopped" --description "$studio/game.toml" \
  --installer "$installer" --quiet >"$scratch/stopped.txt" 2>&1 &
pid=$!
until compgen -G "$scratch/tmp/discmake-identity.*" >/dev/null || ! kill -0 $pid 2>/dev/null; do sleep 0.01; done
kill -INT $pid 2>/dev/null
wait $pid
rc=$?
[ "$rc" = 2 ] && grep -q interrupted "$scratch/stopped.txt" || fail "interrupted in the resources: exit $rc, $(cat "$scratch/stopped.txt")"
[ ! -e "$studio/stopped" ] || fail "interrupted in the resources: the output was made"
[ -z "$(ls -A "$scratch/tmp")" ] || fail "interrupted in the resources: $(ls -A "$scratch/tmp") left in the temporary folder"

[ "$failures" = 0 ] && echo "discmake_test: passed"
[ "$failures" = 0 ]
