#!/usr/bin/env bash
# The manifest and version information of a shipped program, read back from
# the file: the manifest parses as XML and asks for the user's own rights,
# names Vista to 10/11 and neither dpiAware nor a Common Controls 6
# dependency; the version block is Japanese in Shift-JIS and holds every
# string a file's properties show. A program given after --no-game-names
# (the installer, which a studio's discs carry with the studio's names) must
# hold none of the sample game's names, in Shift-JIS or UTF-16, anywhere in
# the file.
#   check_program_resources.sh PROGRAM... [--no-game-names PROGRAM...]
set -u
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "$1: $2"; status=1; }
sample_names="浅葱の記憶 浅葱 星詠みソフト 星詠み Hoshiyomi AsagiNoKioku"
# 1 when the file holds the text in Shift-JIS or in UTF-16LE.
holds_text() {
  local text
  for encoding in CP932 UTF-16LE; do
    text=$(printf '%s' "$2" | iconv -f UTF-8 -t "$encoding" | od -An -tx1 -v | tr -d ' \n')
    od -An -tx1 -v "$1" | tr -d ' \n' | grep -q "$text" && return 0
  done
  return 1
}
no_names=
want_os='{1f676c76-80e1-4239-95bb-83d0f6d0da78} {35138b9a-5d96-4fbd-8e2d-a2440225f93a} {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38} {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a} {e2011457-1546-43c5-a5fe-008deee3d3f0}'
for program in "$@"; do
  [ "$program" = --no-game-names ] && { no_names=1; continue; }
  name=$(basename "$program")
  if [ -n "$no_names" ]; then
    for text in $sample_names; do
      holds_text "$program" "$text" && fail "$name" "holds the sample game's name $text"
    done
  fi
  manifest=$tmp/$name.manifest
  wrestool -x --raw --type=24 --name=1 "$program" > "$manifest" 2>/dev/null
  if [ ! -s "$manifest" ]; then fail "$name" "no RT_MANIFEST 1"; continue; fi
  xmllint --noout "$manifest" 2>"$tmp/err" || { fail "$name" "manifest is not well-formed: $(cat "$tmp/err")"; continue; }
  xpath() { xmllint --xpath "$1" "$manifest" 2>/dev/null; }
  [ "$(xpath "string(//*[local-name()='requestedExecutionLevel']/@level)")" = asInvoker ] ||
    fail "$name" "requestedExecutionLevel is not asInvoker"
  [ "$(xpath "count(//*[local-name()='requestedExecutionLevel'])")" = 1 ] || fail "$name" "not one requestedExecutionLevel"
  os=$(xpath "//*[local-name()='supportedOS']/@Id" | sed 's/ *Id="\([^"]*\)"/\1\n/g' | sed '/^$/d' | sort | tr '\n' ' ')
  [ "$os" = "$want_os " ] || fail "$name" "supportedOS: $os"
  [ "$(xpath "count(//*[local-name()='dpiAware' or local-name()='dpiAwareness'])")" = 0 ] || fail "$name" "dpiAware present"
  [ "$(xpath "count(//*[local-name()='dependency'])")" = 0 ] || fail "$name" "a dependency (Common Controls 6?)"
  # Namespaces declared without prefixes, trustInfo's once: what the oldest readers take.
  [ "$(xpath "count(//*[contains(name(), ':')])")" = 0 ] || fail "$name" "prefixed element names"
  [ "$(xpath "namespace-uri(//*[local-name()='trustInfo'])")" = urn:schemas-microsoft-com:asm.v2 ] ||
    fail "$name" "trustInfo not in asm.v2"
  [ "$(grep -o 'xmlns=' "$manifest" | wc -l)" = 3 ] || fail "$name" "namespace declarations: $(grep -o 'xmlns=[^ >]*' "$manifest" | tr '\n' ' ')"

  version=$tmp/$name.version
  wrestool -x --raw --type=16 --name=1 --language=1041 "$program" > "$version" 2>/dev/null
  if [ ! -s "$version" ]; then fail "$name" "no Japanese VERSIONINFO"; continue; fi
  strings -el "$version" > "$tmp/strings"
  grep -qx 041103A4 "$tmp/strings" || fail "$name" "no string block 041103A4 (Japanese, Shift-JIS)"
  grep -qx "$name" "$tmp/strings" || fail "$name" "OriginalFilename is not $name"
  for key in FileDescription ProductName FileVersion ProductVersion OriginalFilename; do
    grep -A1 -x "$key" "$tmp/strings" | tail -n +2 | grep -q . || fail "$name" "no $key"
  done
  # The translation: 0x0411 and code page 932 (0x03A4), little-endian.
  od -An -tx1 -v "$version" | tr -d ' \n' | grep -q '1104a403' || fail "$name" "Translation is not 0x0411, 932"
  [ $status = 0 ] && echo "$name: manifest and version information as wanted"
done
exit $status
