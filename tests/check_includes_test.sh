#!/usr/bin/env bash
# scripts/check-includes.py on small trees of its own: it passes a tree whose includes
# follow the libraries' links, and names each include that goes up, into a backend, or
# round in a circle.
set -euo pipefail
check=$1/scripts/check-includes.py
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree"/platform/qt "$tree"/platform/x11 "$tree"/app/core "$tree"/app/panel
cat >"$tree"/platform/CMakeLists.txt <<'CMAKE'
add_library(nuvel_platform STATIC Clock.h qt/Queue.cpp)
add_library(nuvel_platform_x11 STATIC x11/Window.cpp)
target_link_libraries(nuvel_platform_x11 PUBLIC nuvel_platform)
CMAKE
cat >"$tree"/app/core/CMakeLists.txt <<'CMAKE'
add_library(nuvel_core STATIC Breath.cpp Breath.h Timeline.cpp Timeline.h)
target_link_libraries(nuvel_core PUBLIC nuvel_platform)
CMAKE
cat >"$tree"/app/panel/CMakeLists.txt <<'CMAKE'
add_library(nuvel_panel STATIC Panel.cpp Panel.h)
target_link_libraries(nuvel_panel PUBLIC nuvel_core nuvel_platform_x11)
CMAKE
echo '#pragma once' >"$tree"/platform/Clock.h
echo '#pragma once' >"$tree"/platform/qt/Queue.h
echo '#include "platform/qt/Queue.h"' >"$tree"/platform/qt/Queue.cpp
printf '#pragma once\n#include "platform/Clock.h"\n' >"$tree"/platform/x11/Window.h
echo '#include "platform/x11/Window.h"' >"$tree"/platform/x11/Window.cpp
printf '#pragma once\n#include "platform/Clock.h"\n' >"$tree"/app/core/Breath.h
printf '#include "app/core/Breath.h"\n#include "app/core/Timeline.h"\n' >"$tree"/app/core/Breath.cpp
echo '#pragma once' >"$tree"/app/core/Timeline.h
echo '#include "app/core/Timeline.h"' >"$tree"/app/core/Timeline.cpp
printf '#pragma once\n#include "app/core/Breath.h"\n#include "platform/qt/Queue.h"\n' \
    >"$tree"/app/panel/Panel.h
echo '#include "app/panel/Panel.h"' >"$tree"/app/panel/Panel.cpp

fail() {
    echo "check_includes_test: $*" >&2
    exit 1
}

python3 "$check" "$tree" >"$tree/out" || fail "a sound tree fails: $(cat "$tree/out")"
[ ! -s "$tree/out" ] || fail "a sound tree reports: $(cat "$tree/out")"

# An include up the layers, one into a backend, and two classes that include each other.
echo '#include "app/panel/Panel.h"' >"$tree"/app/core/Upward.cpp
echo '#include "platform/x11/Window.h"' >>"$tree"/app/panel/Panel.cpp
echo '#include "app/core/Breath.h"' >>"$tree"/app/core/Timeline.h
echo '#include "app/core/Timeline.h"' >>"$tree"/app/core/Breath.h
if python3 "$check" "$tree" >"$tree/out"; then
    fail "a tree with faults passes"
fi
grep -q '^app/core/Upward.cpp:1: app/panel/Panel.h: app/core does not link app/panel$' \
    "$tree/out" || fail "the upward include is not named: $(cat "$tree/out")"
grep -q '^app/panel/Panel.cpp:2: platform/x11/Window.h: only the wiring uses a backend' \
    "$tree/out" || fail "the backend include is not named: $(cat "$tree/out")"
grep -q '^include circle: app/core/Breath -> app/core/Timeline$' "$tree/out" ||
    fail "the circle is not named: $(cat "$tree/out")"
[ "$(wc -l <"$tree/out")" -eq 3 ] || fail "more than the three faults: $(cat "$tree/out")"
echo "check_includes_test: passed"
