#!/usr/bin/env bash
# The programs given are linked to the distribution's SQLite and to no
# SQLCipher library: ldd lists libsqlite3 for each and libsqlcipher for none.
set -euo pipefail
failed=0
for program in "$@"; do
  if ! libraries=$(ldd "$program" 2>&1); then
    echo "$program: cannot be read: $libraries" >&2
    failed=1
    continue
  fi
  if grep -q 'libsqlcipher' <<<"$libraries"; then
    echo "$program: linked to $(grep -o 'libsqlcipher[^ ]*' <<<"$libraries" | head -1)" >&2
    failed=1
  fi
  if ! grep -q 'libsqlite3\.so' <<<"$libraries"; then
    echo "$program: not linked to libsqlite3" >&2
    failed=1
  fi
done
exit "$failed"
