#!/usr/bin/env bash
# scripts/check-layers on a small tree of three libraries: `a` links Qt Core,
# `b` links `a` and Qt Widgets, `c` links `b`. An include of what a library
# links, directly or through another library, passes; an include of a
# library it does not link (by its path under src/ or relative to the
# including file), a Qt module it does not link, a relative include of a
# file outside src/ and tools/ and a file that belongs to no library fail,
# each named with its line; .hpp and .inl files are read as .h files are,
# and a Qt header named through the system folder (qt6/QtWidgets/QLabel)
# counts as its module's.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/src/{a,b,c,d} "$tree"/tools "$tree"/tests
printf 'add_library(pelikor_a STATIC a.cpp)\ntarget_link_libraries(pelikor_a PUBLIC Qt6::Core)\n' > "$tree/src/a/CMakeLists.txt"
printf 'add_library(pelikor_b STATIC b.cpp)\ntarget_link_libraries(pelikor_b PUBLIC\n  pelikor_a Qt6::Widgets)\n' \
  > "$tree/src/b/CMakeLists.txt"
printf 'add_library(pelikor_c STATIC c.cpp)\ntarget_link_libraries(pelikor_c PRIVATE pelikor_b)\n' \
  > "$tree/src/c/CMakeLists.txt"
printf '#include "a/a.h"\n#include <QString>\n#include <vector>\n' > "$tree/src/a/a.h"
printf '#include "a/a.h"\n#include "b/b.h"\n#include <QLabel>\n' > "$tree/src/b/b.h"
printf '#include "a/a.h"\n#include "b/b.h"\n#include <QWidget>\n#include "pelikor_version.h"\n#include <qt6/QtWidgets/QLabel>\n' \
  > "$tree/src/c/c.h"
printf '#include <qt6/QtCore/QString>\n#include "a/a.h"\n' > "$tree/src/a/a.inl"
printf '#include "../a/a.h"\n#include "./c.h"\n#include "c.h"\n#include "../../src/b/b.h"\n' > "$tree/src/c/c.hpp"
printf '#include <QString>\n' > "$tree/tests/t.h"

# Every include allowed.
"$check" "$tree"

# Each kind of fault.
printf '#include "b/b.h"\n' >> "$tree/src/a/a.h"
printf '#include "c/c.h"\n' >> "$tree/src/b/b.h"
printf '#include "a.h"\n#include "../b/b.h"\n#include "./../c/c.h"\n#include "../../tests/t.h"\n' > "$tree/src/a/a.cpp"
printf '#include <QLabel>\n' >> "$tree/src/a/a.cpp"
printf '#include "a/a.h"\n' > "$tree/src/d/d.h"
printf '#include <QLabel>\n' > "$tree/src/a/a.hpp"
printf '#include <qt6/QtWidgets/QWidget>\n' >> "$tree/src/a/a.cpp"
printf '#include "b/b.h"\n' >> "$tree/src/a/a.inl"
if "$check" "$tree" 2> "$tree/out"; then
  echo "check-layers passed a tree with faults" >&2
  exit 1
fi
for expected in 'src/a/a.h:4: includes b/b.h (pelikor_b), which pelikor_a does not link' \
                'src/b/b.h:4: includes c/c.h (pelikor_c), which pelikor_b does not link' \
                'src/a/a.cpp:2: includes ../b/b.h (pelikor_b), which pelikor_a does not link' \
                'src/a/a.cpp:3: includes ./../c/c.h (pelikor_c), which pelikor_a does not link' \
                'src/a/a.cpp:4: includes ../../tests/t.h (tests/t.h), which belongs to no library' \
                'src/a/a.cpp:5: includes QLabel (Qt6::Widgets), which pelikor_a does not link' \
                'src/a/a.hpp:1: includes QLabel (Qt6::Widgets), which pelikor_a does not link' \
                'src/a/a.cpp:6: includes qt6/QtWidgets/QWidget (Qt6::Widgets), which pelikor_a does not link' \
                'src/a/a.inl:3: includes b/b.h (pelikor_b), which pelikor_a does not link' \
                'src/d/d.h: belongs to no library'; do
  if ! grep -qF "$expected" "$tree/out"; then
    echo "check-layers did not report: $expected" >&2
    cat "$tree/out" >&2
    exit 1
  fi
done
[ "$(grep -c '^src/' "$tree/out")" -eq 10 ] || { cat "$tree/out" >&2; exit 1; }
