#!/usr/bin/env bash
# A game folder of the tests' own, with its description: nested folders,
# Japanese names (表示 ends its first character in the byte 0x5C in
# Shift-JIS), an empty folder, and a movie folder of three files of BYTES
# each (sparse), larger than one disc when BYTES is a third of the disc or
# more. Three options; DIR/expectedN.txt lists what option N installs
# (folders with a trailing /), sorted.
#   make_game.sh DIR BYTES
set -eu
out=$1
bytes=$2
game=$out/game
mkdir -p "$game/データ/音声/表示" "$game/movie" "$game/空"
printf 'MZ stand-in program\r\n' >"$game/asagi.exe"
printf '浅葱の記憶\r\n' >"$game/readme.txt"
printf '夜明けの海。\r\n' >"$game/データ/台詞.txt"
head -c 3000 /dev/urandom >"$game/データ/音声/声1.dat"
printf 'ソ\r\n' >"$game/データ/音声/表示/表示.txt"
for m in a b c; do
  printf '%s' "$m" >"$game/movie/$m.dat"
  truncate -s "$bytes" "$game/movie/$m.dat"
done
printf '浅葱の記憶のインストールです。\n必要な空き容量は選んだ内容によります。\n' >"$out/notes.txt"
convert -size 320x200 gradient:navy-white "$out/title.png"
cat >"$out/game.toml" <<'TOML'
caption = "浅葱の記憶"
maker = "星詠みソフト"
title = "AsagiNoKioku"
bland = "Hoshiyomi"
program = "asagi.exe"
comment = "notes.txt"
picture = "title.png"

[[option]]
name = "標準インストール"
include = ["."]
shortcuts = [{ name = "台詞を読む", target = "データ/台詞.txt" }]

[[option]]
name = "最小インストール"
include = ["asagi.exe", "データ"]

[[option]]
name = "ムービーと台詞"
include = ["asagi.exe", "movie", "空", "データ/台詞.txt"]
TOML
printf '%s\n' asagi.exe movie/ movie/a.dat movie/b.dat movie/c.dat readme.txt 空/ データ/ データ/台詞.txt \
  データ/音声/ データ/音声/声1.dat データ/音声/表示/ データ/音声/表示/表示.txt | LC_ALL=C sort >"$out/expected0.txt"
printf '%s\n' asagi.exe データ/ データ/台詞.txt データ/音声/ データ/音声/声1.dat データ/音声/表示/ \
  データ/音声/表示/表示.txt | LC_ALL=C sort >"$out/expected1.txt"
printf '%s\n' asagi.exe movie/ movie/a.dat movie/b.dat movie/c.dat 空/ データ/ データ/台詞.txt | LC_ALL=C sort \
  >"$out/expected2.txt"
