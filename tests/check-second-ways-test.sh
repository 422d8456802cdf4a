#!/usr/bin/env bash
# scripts/check-second-ways on a copy of this tree's src/ and tools/: the
# copy passes; the line each rule is written against, planted alone in a
# file outside the places the rule allows, fails the check (status 1) with
# that file and line named; a rule whose expression or place grep cannot
# read, or whose pattern misses its own line, fails it as a broken rule
# (status 2) even where the tree holds nothing it looks for.
set -euo pipefail
check=$1
source_tree=$(cd "$(dirname "$check")/.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() {
  echo "check-second-ways-test: $1" >&2
  [ ! -f "$tree/out" ] || cat "$tree/out" >&2
  exit 1
}
cp -r "$source_tree/src" "$source_tree/tools" "$tree/"

"$check" "$tree" 2> "$tree/out" || fail "the copy of the tree does not pass"

mapfile -t examples < <("$check" --examples)
[ "${#examples[@]}" -gt 0 ] || fail "no rules listed"
mkdir "$tree/src/planted"
for i in "${!examples[@]}"; do
  file=src/planted/rule$i.cpp
  printf '// planted\n%s\n' "${examples[$i]}" > "$tree/$file"
  rc=0
  "$check" "$tree" 2> "$tree/out" || rc=$?
  [ "$rc" -eq 1 ] || fail "status $rc, not 1, for the planted line: ${examples[$i]}"
  grep -qF "$file:2:${examples[$i]}" "$tree/out" || fail "not reported: $file:2:${examples[$i]}"
  rm "$tree/$file"
done

# Broken rules, each put before the script's first rule.
mkdir "$tree/scripts"
while IFS= read -r bad; do
  awk -v bad="$bad" '/^rule / && !done { print bad; done = 1 } { print }' "$check" \
    > "$tree/scripts/check-second-ways"
  chmod +x "$tree/scripts/check-second-ways"
  rc=0
  "$tree/scripts/check-second-ways" "$tree" 2> "$tree/out" || rc=$?
  [ "$rc" -eq 2 ] || fail "status $rc, not 2, for the broken rule: $bad"
  grep -q '^check-second-ways: a rule that does not work: ' "$tree/out" || fail "broken rule not named: $bad"
done <<'RULES'
rule 'src/x/' 'sqlite3_(open' 'x' 'sqlite3_(open'
rule 'src/(x/' 'sqlite3_open' 'x' 'sqlite3_open(path, &handle);'
rule 'src/x/' 'sqlite3_open' 'x' 'QFileDialog::getOpenFileName(this);'
rule 'src/x/' 'sqlite3_ope[n' 'x' 'sqlite3_open(path, &handle);'
RULES
