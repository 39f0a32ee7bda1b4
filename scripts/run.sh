#!/usr/bin/env bash
# Installs what Nuvel needs, builds it and starts it in the foreground. Once it runs,
# Nuvel prints one line saying where it waits and its shortcut. Arguments go to nuvel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
# What is installed and nothing more: the program and the private files it finds beside
# it in the build tree (the sound module, the HTTPS helper). No tests, no benchmarks (so
# neither GoogleTest nor Google Benchmark is needed), and a warning from a newer compiler
# does not stop it.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DNUVEL_TESTS=OFF -DNUVEL_BENCH=OFF \
    --compile-no-warning-as-error >/dev/null
cmake --build build-release -j"$(nproc)" --target nuvel nuvel-sound nuvel-https-get
exec build-release/nuvel --say-where "$@"
