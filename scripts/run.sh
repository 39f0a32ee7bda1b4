#!/usr/bin/env bash
# Installs what Nuvel needs, builds it and starts it in the foreground. Once it runs,
# Nuvel prints one line saying where it waits and its shortcut. Arguments go to nuvel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DNUVEL_TESTS=OFF -DNUVEL_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)" --target nuvel
exec build-release/nuvel --say-where "$@"
