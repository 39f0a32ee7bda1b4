#!/usr/bin/env bash
# What Nuvel costs the machine: starts it on a private X desktop, measures 20 s with only
# the tray item, then 30 s of a real breath, and prints for each the CPU seconds, the
# voluntary context switches per second (wake-ups) of each thread and in all, and the
# peak resident memory.
#   bench/breath_cost.sh [path/to/nuvel]     (default: build/nuvel)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
nuvel=${1:-$here/build/nuvel}

if [ -z "${NUVEL_COST_INSIDE:-}" ]; then
    export NUVEL_COST_INSIDE=1
    exec dbus-run-session -- "$here/scripts/with-desktop.sh" "$0" "$nuvel"
fi

ticks=$(getconf CLK_TCK)
cpu_seconds() { # utime + stime of the whole process
    awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"
}
switches() { # "thread-name count" for every thread
    for task in /proc/"$1"/task/*; do
        printf '%s %s\n' "$(tr ' ' '_' <"$task/comm")" \
            "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")"
    done | sort
}
measure() { # label seconds
    local label=$1 seconds=$2 cpu0 cpu1
    cpu0=$(cpu_seconds "$pid")
    switches "$pid" >"$tmp/before"
    sleep "$seconds"
    cpu1=$(cpu_seconds "$pid")
    switches "$pid" >"$tmp/after"
    printf '%s, %s s:\n' "$label" "$seconds"
    printf '  CPU seconds: %s\n' "$(awk -v a="$cpu0" -v b="$cpu1" 'BEGIN { printf "%.2f", b - a }')"
    join "$tmp/before" "$tmp/after" | awk -v s="$seconds" '
        { d = $3 - $2; total += d; printf "  wake-ups/s %-18s %.2f\n", $1, d / s }
        END { printf "  wake-ups/s %-18s %.2f\n", "(all threads)", total / s }'
    printf '  peak RSS: %s\n' "$(awk '/^VmHWM/ { print $2, $3 }' "/proc/$pid/status")"
}

tmp=$(mktemp -d)
export XDG_CONFIG_HOME="$tmp/config"
"$nuvel" 2>/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$tmp"' EXIT
sleep 3
measure "idle, tray item only" 20
"$nuvel" --breathe
sleep 0.5
measure "during a breath" 30
