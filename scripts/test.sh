#!/usr/bin/env bash
# Installs what the tests need, builds everything with warnings as errors and runs every
# test: unit tests on Qt's offscreen platform, desktop tests on a private X server with a
# window manager and a tray, Wayland tests on their own headless weston, all on a private
# D-Bus session bus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build -j"$(nproc)"
exec dbus-run-session -- scripts/with-desktop.sh \
    ctest --test-dir build --output-on-failure --timeout 300 "$@"
