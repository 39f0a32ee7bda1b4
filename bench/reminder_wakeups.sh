#!/usr/bin/env bash
# How often Nuvel wakes at rest with reminders on: starts it on a private X desktop with
# nuvel.remindMinutes set, lets the launch settle for 10 s, then counts for SECONDS (600
# unless given) the voluntary context switches (wake-ups) of each of its threads and in
# all, and the CPU seconds.
#   bench/reminder_wakeups.sh [--minutes 30|60|90|120|0] [--seconds N] [path/to/nuvel]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/setup.sh
. "$here/bench/setup.sh"
minutes=30
seconds=600
while [ $# -gt 0 ]; do
    case $1 in
    --minutes) minutes=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) break ;;
    esac
done
nuvel=${1:-$here/build/nuvel}

run_inside NUVEL_WAKEUPS_INSIDE "" "$0" --minutes "$minutes" --seconds "$seconds" "$nuvel"

# shellcheck source=bench/process_figures.sh
. "$here/bench/process_figures.sh"

tmp=$(mktemp -d)
export XDG_CONFIG_HOME="$tmp/config"
launched_before "$XDG_CONFIG_HOME"
[ "$minutes" = 0 ] || printf 'nuvel.remindMinutes=%s\n' "$minutes" >>"$XDG_CONFIG_HOME/nuvel/nuvel.conf"
"$nuvel" 2>/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$tmp"' EXIT
sleep 10
measure "reminders every $minutes min (0: off), at rest" "$seconds" 4
