#!/usr/bin/env bash
# The README's way to run Nuvel, as a new user takes it: a fresh clone of this tree,
# scripts/run.sh, a breath with the sound on, and its first tone heard. The audio goes to
# a null sink of a private PipeWire (with its PulseAudio server) and is recorded from the
# sink's monitor.
# Usage: run_script_test.sh SOURCE_DIR (on a private session bus: wireplumber needs one)
set -euo pipefail

source=$(cd "$1" && pwd)
scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    sleep 1
    for pid in "${pids[@]}"; do
        kill -9 "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "run_script_test: FAIL: $*" >&2
    for log in "$scratch"/*.log; do
        echo "--- $log" >&2
        tail -n 20 "$log" >&2
    done
    exit 1
}
for tool in pipewire:pipewire wireplumber:wireplumber pipewire-pulse:pipewire-pulse \
            pactl:pulseaudio-utils parec:pulseaudio-utils git:git; do
    command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is not installed (package ${tool#*:})"
done

# What is committed, as a clone gets it; the compiler cache may serve it.
git clone -q "$source" "$scratch/clone"
export CCACHE_BASEDIR=$scratch/clone

# A sound server of its own, with a null sink as the only place to play.
export XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/config HOME=$scratch/home
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/nuvel" "$HOME"
unset PULSE_SERVER PIPEWIRE_REMOTE
pipewire >"$scratch/pipewire.log" 2>&1 &
pids+=($!)
wireplumber >"$scratch/wireplumber.log" 2>&1 &
pids+=($!)
pipewire-pulse >"$scratch/pipewire-pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
pactl info >/dev/null 2>&1 || fail "the PulseAudio server of PipeWire did not come up"
pactl load-module module-null-sink sink_name=nuvel_test >/dev/null
parec -d nuvel_test.monitor --raw --format=s16le --channels=1 --rate=16000 \
    >"$scratch/recorded.raw" 2>"$scratch/parec.log" &
pids+=($!)

printf '[General]\nnuvel.soundOn=true\n' >"$XDG_CONFIG_HOME/nuvel/nuvel.conf"
export QT_QPA_PLATFORM=offscreen
started=$SECONDS
"$scratch/clone/scripts/run.sh" --breathe >"$scratch/run.log" 2>&1 &
run_pid=$!
pids+=($run_pid)
# The build comes first; run.sh then becomes the program (exec).
while kill -0 "$run_pid" 2>/dev/null && [[ "$(readlink "/proc/$run_pid/exe")" != */nuvel ]]; do
    sleep 0.2
done
built=$((SECONDS - started))
# The first tone marks the first inhale, at once.
peak=0
for _ in $(seq 40); do
    kill -0 "$run_pid" 2>/dev/null || break
    peak=$(od -An -v -t d2 -w2 "$scratch/recorded.raw" |
        awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
    [ "$peak" -gt 1000 ] && break
    sleep 0.25
done
echo "run_script_test: run.sh built in $built s; recorded peak $peak of 32767"
kill -0 "$run_pid" 2>/dev/null || fail "run.sh ended: $(tail -n 5 "$scratch/run.log")"
[ "$peak" -gt 1000 ] || fail "no tone reached the sink"
grep -q "did not load" "$scratch/run.log" && fail "the sound module did not load"
for target in nuvel nuvel-sound.so nuvel-https-get; do
    [ -f "$scratch/clone/build-release/$target" ] || fail "run.sh did not build $target"
done
exit 0
