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
for tool in pipewire:pipewire pw-cli:pipewire-bin wireplumber:wireplumber \
            pipewire-pulse:pipewire-pulse pactl:pulseaudio-utils parec:pulseaudio-utils \
            pacat:pulseaudio-utils python3:python3 git:git; do
    command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is not installed (package ${tool#*:})"
done

# What is committed, as a clone gets it; the caller's compiler cache may serve it (its
# folder is kept when the home below changes).
git clone -q "$source" "$scratch/clone"
export CCACHE_BASEDIR=$scratch/clone
if command -v ccache >/dev/null; then
    CCACHE_DIR=$(ccache -k cache_dir)
    export CCACHE_DIR
fi

# A sound server of its own, with a null sink as the only place to play. Nothing of the
# caller's sound setup reaches it: no PULSE_* or PIPEWIRE_* address, no display whose root
# window could name another server, and home, configuration, state and cache of its own.
for name in $(compgen -e); do
    case $name in PULSE_* | PIPEWIRE_*) unset "$name" ;; esac
done
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
export XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/config HOME=$scratch/home \
    XDG_STATE_HOME=$scratch/state XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data
export PIPEWIRE_RUNTIME_DIR=$XDG_RUNTIME_DIR PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/nuvel" "$HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
echo "autospawn = no" >"$scratch/client.conf"
export PULSE_CLIENTCONFIG=$scratch/client.conf
# Waits (up to $1 tenths of a second) until the rest of the line succeeds.
until_ok() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
pipewire >"$scratch/pipewire.log" 2>&1 &
pids+=($!)
# The session manager gives up at once when PipeWire does not answer yet.
until_ok 200 pw-cli info 0 || fail "PipeWire did not come up"
wireplumber >"$scratch/wireplumber.log" 2>&1 &
pids+=($!)
pipewire-pulse >"$scratch/pipewire-pulse.log" 2>&1 &
pids+=($!)
until_ok 200 pactl info || fail "the PulseAudio server of PipeWire did not come up"
pactl load-module module-null-sink sink_name=nuvel_test >/dev/null
pactl set-default-sink nuvel_test
parec -d nuvel_test.monitor --raw --format=s16le --channels=1 --rate=16000 \
    >"$scratch/recorded.raw" 2>"$scratch/parec.log" &
pids+=($!)
peak_of() {
    od -An -v -t d2 -w2 "$1" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}
# Ready once a probe burst played through the server is heard on the sink: the session
# manager has linked both ends by then.
python3 -c 'import math, struct, sys
sys.stdout.buffer.write(b"".join(struct.pack("<h", int(12000 * math.sin(i * 2 * math.pi * 440 / 16000))) for i in range(1600)))' \
    >"$scratch/probe.raw"
probe_heard() {
    pacat --raw --format=s16le --channels=1 --rate=16000 "$scratch/probe.raw"
    [ "$(peak_of "$scratch/recorded.raw")" -gt 3000 ]
}
until_ok 100 probe_heard || fail "a probe sound was not heard on the null sink"
# The recording starts afresh for the program's tone.
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true
parec -d nuvel_test.monitor --raw --format=s16le --channels=1 --rate=16000 \
    >"$scratch/recorded.raw" 2>>"$scratch/parec.log" &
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
    peak=$(peak_of "$scratch/recorded.raw")
    [ "$peak" -gt 1000 ] && break
    sleep 0.25
done
echo "run_script_test: run.sh built in $built s; recorded peak $peak of 32767"
kill -0 "$run_pid" 2>/dev/null || fail "run.sh ended: $(tail -n 5 "$scratch/run.log")"
[ "$peak" -gt 1000 ] || fail "no tone reached the sink"
grep -q "no sound" "$scratch/run.log" && fail "no sound: $(grep "no sound" "$scratch/run.log")"
for target in nuvel nuvel-sound.so nuvel-https-get; do
    [ -f "$scratch/clone/build-release/$target" ] || fail "run.sh did not build $target"
done
exit 0
