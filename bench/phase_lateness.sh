#!/usr/bin/env bash
# How closely a real breath keeps its timeline: starts Nuvel on a private X desktop with
# its breath-timing log on, runs one whole breath, and prints for each phase change its
# time since the breath began and its lateness against the ideal timeline (inhales at 0,
# 10, ... 50 s, exhales 4 s after each, done at 60 s, hidden at 61.2 s), then the median
# and the maximum lateness.
#   bench/phase_lateness.sh [path/to/nuvel]     (default: build/nuvel; use a Release build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/setup.sh
. "$here/bench/setup.sh"
nuvel=${1:-$here/build/nuvel}

run_inside NUVEL_LATENESS_INSIDE "" "$0" "$nuvel"

tmp=$(mktemp -d)
export XDG_CONFIG_HOME="$tmp/config"
launched_before "$XDG_CONFIG_HOME"
QT_LOGGING_RULES="nuvel.breath.timing.debug=true" "$nuvel" 2>"$tmp/log" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$tmp"' EXIT
sleep 3
"$nuvel" --breathe
# The whole minute, the finished screen and a little slack.
for _ in $(seq 70); do
    grep -q 'hidden' "$tmp/log" && break
    sleep 1
done
grep -q 'hidden' "$tmp/log" || { echo "the breath did not finish" >&2; cat "$tmp/log" >&2; exit 1; }

# Only the phase changes: the same log also names the tones and any stall.
grep -E 'nuvel.breath.timing: (inhale|exhale|done|hidden) ' "$tmp/log" | awk '
    BEGIN { inhales = 0; exhales = 0 }
    {
        phase = $2; at = $3
        if (phase == "inhale") ideal = 10000 * inhales++
        else if (phase == "exhale") ideal = 10000 * exhales++ + 4000
        else if (phase == "done") ideal = 60000
        else ideal = 61200
        late = at - ideal
        printf "%-7s ideal %8.1f ms  at %10.3f ms  late %7.3f ms\n", phase, ideal, at, late
        lates[++n] = late
        if (late > max) max = late
    }
    END {
        # Median by insertion sort: fourteen values.
        for (i = 2; i <= n; i++) for (j = i; j > 1 && lates[j] < lates[j - 1]; j--) {
            t = lates[j]; lates[j] = lates[j - 1]; lates[j - 1] = t
        }
        median = n % 2 ? lates[(n + 1) / 2] : (lates[n / 2] + lates[n / 2 + 1]) / 2
        printf "transitions %d, median lateness %.3f ms, max %.3f ms\n", n, median, max
    }'
