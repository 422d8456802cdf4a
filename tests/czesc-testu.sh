#!/usr/bin/env bash
# Runs part K of N of a QtTest program: of the test functions and data rows
# it lists when asked (-datatags), every N-th one from the K-th, in one run
# of the program (its initTestCase and cleanupTestCase around them). What
# is added to the program is run by one of the parts with no list to keep;
# the rows of one long data-driven function are spread over the parts.
#     czesc-testu.sh PROGRAM K N [QtTest options...]
set -euo pipefail
program=$1
k=$2
n=$3
shift 3
listed=$("$program" -datatags) || { echo "$program -datatags failed" >&2; exit 1; }
# "Class function" or "Class function tag", the tag possibly with spaces;
# a program with global data rows is parted by its functions.
if printf '%s\n' "$listed" | grep -q ' __global__ '; then
  mapfile -t items < <("$program" -functions | sed -n 's/()$//p')
else
  mapfile -t items < <(printf '%s\n' "$listed" | sed -n 's/^[^ ]* \([^ ]*\)$/\1/p; s/^[^ ]* \([^ ]*\) \(.*\)$/\1:\2/p')
fi
if [ ${#items[@]} -eq 0 ]; then
  echo "$program lists no test functions" >&2
  exit 1
fi
chosen=()
for i in "${!items[@]}"; do
  if [ $((i % n)) -eq $((k - 1)) ]; then
    chosen+=("${items[$i]}")
  fi
done
if [ ${#chosen[@]} -eq 0 ]; then
  echo "part $k of $n of $program: nothing to run (it lists ${#items[@]})"
  exit 0
fi
exec "$program" "$@" "${chosen[@]}"
