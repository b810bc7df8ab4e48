# Reads `objdump -d --no-show-raw-insn` of a file with its symbols and prints
# every instruction that its function may not hold, one line per function and
# mnemonic; the last line is a summary. Exit status 1 when anything was found.
# Variables: sets= and families= (the two tables), file= (the name to print).
function load_sets(path,    line, n, f, i) {
  while ((getline line < path) > 0) {
    if (line ~ /^[ \t]*(#|$)/) continue
    n = split(line, f, /[ \t]+/)
    for (i = 2; i <= n; i++) set_re[f[1]] = set_re[f[1]] (set_re[f[1]] == "" ? "" : "|") f[i]
    if (!(f[1] in set_order)) { set_order[f[1]] = ++set_count; set_name[set_count] = f[1] }
  }
  close(path)
  for (i = 1; i <= set_count; i++) set_re[set_name[i]] = "^(" set_re[set_name[i]] ")$"
}
function load_families(path,    line, n, f, i) {
  while ((getline line < path) > 0) {
    if (line ~ /^[ \t]*(#|$)/) continue
    n = split(line, f, /[ \t]+/)
    family[++family_count] = f[1]
    family_sets[f[1]] = " i486"
    for (i = 2; i <= n; i++) family_sets[f[1]] = family_sets[f[1]] " " f[i]
  }
  close(path)
}
# The sets a function may use and, for the summary, what it is.
function rules_for(symbol,    i) {
  for (i = 1; i <= family_count; i++)
    if (index(symbol, "Detect" family[i])) { kind = "detection"; return " i486 cpuid " }
  for (i = 1; i <= family_count; i++)
    if (index(symbol, family[i])) { kind = family[i]; return family_sets[family[i]] " " }
  kind = "plain"
  return " i486 "
}
# Integer SIMD instructions on xmm registers arrived with SSE2.
function set_of(mnemonic, operands,    i) {
  for (i = 1; i <= set_count; i++)
    if (mnemonic ~ set_re[set_name[i]]) {
      if ((set_name[i] == "mmx" || set_name[i] == "sse") && mnemonic ~ /^(p|mov[dq]$|maskmov)/ && operands ~ /%xmm/)
        return "sse2"
      return set_name[i]
    }
  return "unknown"
}
BEGIN {
  load_sets(sets); load_families(families)
  prefixes = "^(rep|repz|repnz|repe|repne|lock|data16|data32|addr16|addr32|cs|ds|es|ss|fs|gs)$"
  # Tables the linker puts into the code section: constructor and destructor lists.
  data_labels = "^_*(CTOR|DTOR)_LIST__$|^\\.(ctors|dtors)(\\.[0-9]+)?$"
  found = 0
}
/^[0-9a-f]+ <[^>]*>:$/ {
  symbol = $2; sub(/^</, "", symbol); sub(/>:$/, "", symbol)
  skipping = symbol ~ data_labels
  if (skipping) next
  allowed = rules_for(symbol)
  functions[kind]++
  if (kind != "plain") members[kind] = members[kind] " " symbol
  next
}
/^ *[0-9a-f]+:\t/ {
  if (skipping) next
  split($0, part, "\t")
  address = part[1]; sub(/^ */, "", address); sub(/:$/, "", address)
  n = split(part[2], word, / +/)
  for (i = 1; i <= n && word[i] ~ prefixes; i++) ;
  if (i > n) next
  mnemonic = word[i]
  operands = ""
  for (j = i + 1; j <= n; j++) operands = operands " " word[j]
  s = set_of(mnemonic, operands)
  if (index(allowed, " " s " ")) next
  key = symbol SUBSEP mnemonic
  if (!(key in count)) { order[++found] = key; first[key] = address; what[key] = s == "unknown" ? "no 486 instruction" : s }
  count[key]++
}
END {
  for (k = 1; k <= found; k++) {
    split(order[k], f, SUBSEP)
    printf "%s: %s: %s (%s) at %s, %d time%s\n", file, f[1], f[2], what[order[k]], first[order[k]],
           count[order[k]], count[order[k]] == 1 ? "" : "s"
  }
  summary = file ": " (functions["plain"] + 0) " functions of 486 code"
  if (functions["detection"]) summary = summary "; cpuid allowed in" members["detection"]
  for (i = 1; i <= family_count; i++)
    if (functions[family[i]]) summary = summary "; " family[i] " family:" members[family[i]]
  print summary (found ? "; FAILED" : "")
  exit found ? 1 : 0
}
