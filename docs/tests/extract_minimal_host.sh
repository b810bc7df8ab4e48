#!/usr/bin/env bash
# Writes the minimal host of plugins.md, the code block after the line
# "<!-- minimal host -->", to a source file.
#   extract_minimal_host.sh PLUGINS_MD OUTPUT_CPP
set -eu
awk '/^<!-- minimal host -->$/ { marked = 1; next }
     marked && /^```cpp$/ { inside = 1; next }
     inside && /^```$/ { found = 1; exit }
     inside { print }
     END { exit found ? 0 : 1 }' "$1" > "$2.tmp" || { echo "$1: no minimal host block" >&2; rm -f "$2.tmp"; exit 1; }
mv "$2.tmp" "$2"
