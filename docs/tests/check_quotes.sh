#!/usr/bin/env bash
# Every code block of plugins.md after a line "<!-- quoted from FILE -->"
# must stand in FILE (relative to the project's root) line for line, so that
# the reference quotes the sources as they are.
#   check_quotes.sh PLUGINS_MD PROJECT_ROOT
set -u
doc=$1 root=$2
status=0 count=0
block=$(mktemp)
trap 'rm -f "$block"' EXIT
while IFS= read -r line; do
  file=${line#*quoted from }
  file=${file% -->}
  count=$((count + 1))
  # The block that follows this marker (the count-th marker).
  awk -v n=$count '/^<!-- quoted from .* -->$/ { seen++; if (seen == n) { marked = 1; next } }
                   marked && /^```/ && !inside { inside = 1; next }
                   inside && /^```$/ { exit }
                   inside { print }' "$doc" > "$block"
  if [ ! -s "$block" ]; then
    echo "quote $count ($file): no code block"; status=1; continue
  fi
  # Found when the block's lines follow each other somewhere in the file.
  if ! awk 'NR == FNR { want[++n] = $0; next }
            { if ($0 == want[k + 1]) { if (++k == n) { found = 1; exit } }
              else { k = ($0 == want[1]) ? 1 : 0 } }
            END { exit found ? 0 : 1 }' "$block" "$root/$file"; then
    echo "quote $count: not found as it stands in $file:"; cat "$block"; status=1
  fi
done < <(grep -E '^<!-- quoted from .* -->$' "$doc")
[ $count -gt 0 ] || { echo "no quotes found in $doc"; status=1; }
[ $status = 0 ] && echo "$count quotes stand in their files as quoted"
exit $status
