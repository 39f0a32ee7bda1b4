#!/usr/bin/env bash
# Installs what the tests need, builds everything with warnings as errors and runs every
# test: unit tests on Qt's offscreen platform, desktop tests on a private X server with a
# window manager and a tray, Wayland tests on their own headless weston, each on a private
# D-Bus session bus that starts none of the machine's own services. Then (unless
# NUVEL_DEEP_CHECKS=0) the fuzz targets run for a bounded time each, and the whole suite
# runs once more built with AddressSanitizer and UndefinedBehaviorSanitizer (a build made
# beside the first pass), where any report fails the test. Arguments go to every ctest run. Prints each stage's time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

started=$SECONDS
stage() {
    echo "test.sh: $1 took $((SECONDS - stage_start))s (total $((SECONDS - started))s)"
    stage_start=$SECONDS
}
stage_start=$SECONDS

# Each case owns its bus and, on X11, its desktop, and most of a case is waiting on
# another process, so four cases run at once: more than two cores, and few enough that
# a case's own time limits hold beside desktop sessions that start at the same time.
jobs=4
# The outer bus is as bare as the ones the tests make for themselves.
run_suite() {
    local build=$1
    shift
    dbus-run-session --config-file="$build/tests/bus/session.conf" -- scripts/with-desktop.sh \
        ctest --test-dir "$build" --output-on-failure --timeout 300 -j"$jobs" "$@"
}

# Each include against the libraries its folder links (app/CMakeLists.txt), and no two
# classes that include each other: a failure here names the include.
python3 scripts/check-includes.py
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug -DNUVEL_FAST_LINK=ON >/dev/null
cmake --build build -j"$(nproc)"
stage "build"

deep=${NUVEL_DEEP_CHECKS:-1}
# One clang build serves both deep checks: everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, plus the coverage feedback the fuzz targets need. -O1 keeps
# both the build and the instrumented tests quick. It is made beside the first pass, at
# the lowest priority: the cases spend most of their time waiting on other processes, and
# the build takes only the time they leave.
sanitize_pid=
if [ "$deep" = 1 ]; then
    cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
          -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DNUVEL_SANITIZE=ON -DNUVEL_FUZZ=ON \
          -DNUVEL_FAST_LINK=ON -DNUVEL_BENCH=OFF >/dev/null
    # A process group of its own, so that a failed first pass stops all of it.
    setsid nice -n 19 cmake --build build-sanitize -j"$(nproc)" >build-sanitize/build.log 2>&1 &
    sanitize_pid=$!
    trap '[ -z "$sanitize_pid" ] || kill -- "-$sanitize_pid" 2>/dev/null || true' EXIT
fi
# The first pass also installs and removes the package for real (the install label).
NUVEL_INSTALL_TEST=1 run_suite build "$@"
# What the package's build and lintian said: ctest keeps a passing test's output in its log.
sed -n '/Testing: install_test$/,/^<end of output>/p' build/Testing/Temporary/LastTest.log |
    grep -E '^(install_test:|dpkg-(buildpackage|source|deb|genchanges): |[EWIXNOP]: )' || true
stage "tests"
[ "$deep" = 1 ] || exit 0

if ! wait "$sanitize_pid"; then
    sanitize_pid=
    tail -n 80 build-sanitize/build.log >&2
    echo "test.sh: the sanitizer build failed" >&2
    exit 1
fi
sanitize_pid=
stage "the rest of the sanitizer build"

scripts/fuzz.sh --build build-sanitize "${NUVEL_FUZZ_SECONDS:-30}"
stage "fuzzing"

# These run in the first pass only: the package test and the run script's test check
# packaging and a build of their own, not this build's code; the tones' test the sound
# server's timing over a hundred seconds of tones, whose code sound_test runs here too;
# the Plasma sessions how Plasma places and binds Nuvel, whose code the portal, tray and
# panel tests run here too.
ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    run_suite build-sanitize -E 'install_test|run_script_test|tones_x11test|plasma_waylandtest' "$@"
stage "tests under the sanitizers"
