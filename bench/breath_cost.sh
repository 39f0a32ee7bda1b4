#!/usr/bin/env bash
# What Nuvel costs the machine: starts it on a private X desktop, measures 20 s with only
# the tray item, then 30 s of a real breath, and prints for each the CPU seconds, the
# voluntary context switches per second (wake-ups) of each thread and in all, and the
# peak resident memory, and the CPU seconds of the display server over the same time.
# With --wayland it runs natively on a headless weston instead,
# its tray item shown to the tests' stand-in StatusNotifierWatcher (from a test build in
# build/). With --cpu N, Nuvel runs on that processor alone: on a small virtual machine
# the scheduler's moves between processors make readings of the same build differ by up to
# two times, so compare builds pinned alike, in interleaved rounds. With --rhythm NAME the
# breath takes that rhythm (box, 478, coherent), for one with holds.
#   bench/breath_cost.sh [--wayland] [--cpu N] [--rhythm NAME] [path/to/nuvel]
#   (default: build/nuvel)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/setup.sh
. "$here/bench/setup.sh"
wayland=
cpu=
rhythm=
while [ $# -gt 0 ]; do
    case $1 in
    --wayland) wayland=1; shift ;;
    --cpu) cpu=$2; shift 2 ;;
    --rhythm) rhythm=$2; shift 2 ;;
    *) break ;;
    esac
done
nuvel=${1:-$here/build/nuvel}

run_inside NUVEL_COST_INSIDE "$wayland" "$0" ${wayland:+--wayland} ${cpu:+--cpu "$cpu"} \
    ${rhythm:+--rhythm "$rhythm"} "$nuvel"
pin=()
[ -n "$cpu" ] && pin=(taskset -c "$cpu")

# shellcheck source=bench/process_figures.sh
. "$here/bench/process_figures.sh"

tmp=$(mktemp -d)
export XDG_CONFIG_HOME="$tmp/config"
case $rhythm in
'' | box | 478 | coherent) ;;
*) echo "breath_cost.sh: no rhythm $rhythm (box, 478, coherent)" >&2; exit 2 ;;
esac
launched_before "$XDG_CONFIG_HOME"
[ -z "$rhythm" ] || printf 'nuvel.rhythm=%s\n' "$rhythm" >>"$XDG_CONFIG_HOME/nuvel/nuvel.conf"
helpers=()
[ -z "$wayland" ] || start_wayland_desktop
"${pin[@]}" "$nuvel" 2>/dev/null &
pid=$!
if [ -n "$wayland" ]; then
    server_pid=${helpers[0]}
else
    server_pid=${NUVEL_X_SERVER_PID:-}
fi
trap 'kill $pid ${helpers[*]} 2>/dev/null || true; rm -rf "$tmp"' EXIT
sleep 3
measure "idle, tray item only" 20
"$nuvel" --breathe
sleep 0.5
measure "during a breath" 30
