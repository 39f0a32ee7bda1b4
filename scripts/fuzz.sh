#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz) and runs each over its seed
# corpus in fuzz/corpus for a bounded time, stopping at the first crash, sanitizer report
# or broken invariant. Prints runs and coverage per target.
# Usage: scripts/fuzz.sh [--build FOLDER] [SECONDS_PER_TARGET]   (default 30)
# --build uses a folder already configured with -DNUVEL_FUZZ=ON (the test command's
# sanitizer build) instead of its own build-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=
if [ "${1:-}" = --build ]; then
    build=$2
    shift 2
fi
seconds=${1:-30}
if [ -z "$build" ]; then
    build=build-fuzz
    cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
          -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DNUVEL_FUZZ=ON -DNUVEL_TESTS=OFF -DNUVEL_BENCH=OFF >/dev/null
fi
build=$(cd "$build" && pwd)
targets=(feed_fuzz settings_fuzz autostart_exec_fuzz)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# A failing input is kept in BUILD/crashes to be replayed: BUILD/fuzz/TARGET FILE.
mkdir -p "$build/crashes"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The targets run side by side: each is one process on one core, and the time is per
# target.
fuzz_one() {
    local target=$1 seeds=fuzz/corpus/${1%_fuzz}
    mkdir -p "$scratch/$target"
    # New inputs go to the scratch folder; the seeds in the repo are only read.
    (cd "$scratch" && "$build/fuzz/$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$target-" \
        "$scratch/$target" "$repo/$seeds") >"$scratch/$target.log" 2>&1
}
pids=()
for target in "${targets[@]}"; do
    fuzz_one "$target" &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    seeds=fuzz/corpus/${target%_fuzz}
    log=$scratch/$target.log
    if ! wait "${pids[$i]}"; then
        tail -n 60 "$log" >&2
        echo "fuzz: $target FAILED (the input that broke it is in the output above)" >&2
        failed=1
        continue
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    coverage=$(grep -E '^#[0-9]+' "$log" | tail -n1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
    echo "fuzz: $target ok: $runs runs in ${seconds}s, $coverage, corpus $(ls "$scratch/$target" | wc -l) new + $(ls "$seeds" | wc -l) seeds"
done
exit "$failed"
