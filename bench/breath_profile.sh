#!/usr/bin/env bash
# Where a breath's time goes: starts Nuvel on a private X desktop (or natively on a
# headless weston with --wayland), starts a breath, samples Nuvel and the display server
# with perf for 10 s of it (from 2 s in) and prints the hottest functions of each, per
# thread, as shares of all the samples taken and as microseconds per frame (at 60 frames
# a second). Needs root (or perf_event_paranoid ≤ 0) and
# linux-perf. QT_SCALE_FACTOR=2 gives a breath at two device pixels to the point.
#   bench/breath_profile.sh [--wayland] [--cpu N] [--top N] [path/to/nuvel]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/setup.sh
. "$here/bench/setup.sh"
wayland=
cpu=
top=25
while [ $# -gt 0 ]; do
    case $1 in
    --wayland) wayland=1; shift ;;
    --cpu) cpu=$2; shift 2 ;;
    --top) top=$2; shift 2 ;;
    *) break ;;
    esac
done
nuvel=$(readlink -f "${1:-$here/build/nuvel}")

run_inside NUVEL_PROFILE_INSIDE "$wayland" "$0" ${wayland:+--wayland} ${cpu:+--cpu "$cpu"} \
    --top "$top" "$nuvel"
pin=()
[ -n "$cpu" ] && pin=(taskset -c "$cpu")

# shellcheck source=bench/process_figures.sh
. "$here/bench/process_figures.sh"

tmp=$(mktemp -d)
export XDG_CONFIG_HOME="$tmp/config"
launched_before "$XDG_CONFIG_HOME"
helpers=()
[ -z "$wayland" ] || start_wayland_desktop
"${pin[@]}" "$nuvel" 2>/dev/null &
pid=$!
if [ -n "$wayland" ]; then
    server_pid=${helpers[0]}
else
    server_pid=${NUVEL_X_SERVER_PID:?}
fi
trap 'kill $pid ${helpers[*]} 2>/dev/null || true; rm -rf "$tmp"' EXIT
sleep 3
"$nuvel" --breathe
sleep 2
perf record -q -F 4999 -o "$tmp/perf.data" -p "$pid,$server_pid" -- sleep 10 2>/dev/null
# Each sample stands for 1/4999 s; 600 frames in the 10 s.
per_frame() {
    awk '{ printf "  %7s %7.1f µs/frame ", $1, $2 * 1e6 / 4999 / 600; $1 = $2 = ""; print }'
}
echo "Per thread (process and display server):"
perf report -q -n -i "$tmp/perf.data" --no-children --sort comm,pid --percent-limit 0.5 \
    2>/dev/null | per_frame
echo
echo "Hottest functions:"
perf report -q -n -i "$tmp/perf.data" --no-children --sort comm,dso,sym --percent-limit 0.3 \
    2>/dev/null | head -n "$top" | per_frame
