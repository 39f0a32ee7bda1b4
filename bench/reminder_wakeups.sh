#!/usr/bin/env bash
# How often Nuvel wakes at rest with reminders on: starts it on a private X desktop with
# nuvel.remindMinutes set, lets the launch settle for 10 s, then counts for SECONDS (600
# unless given) the voluntary context switches (wake-ups) of each of its threads and in
# all, and the CPU seconds.
#   bench/reminder_wakeups.sh [--minutes 30|60|90|120|0] [--seconds N] [path/to/nuvel]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/launched_before.sh
. "$here/bench/launched_before.sh"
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

if [ -z "${NUVEL_WAKEUPS_INSIDE:-}" ]; then
    export NUVEL_WAKEUPS_INSIDE=1
    # The tests' private bus (from a test build in build/): only what the tests allow, so
    # no desktop portal or other service of the machine is started behind our back.
    exec dbus-run-session --config-file="$here/build/tests/bus/session.conf" -- \
        "$here/scripts/with-desktop.sh" "$0" --minutes "$minutes" --seconds "$seconds" "$nuvel"
fi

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
