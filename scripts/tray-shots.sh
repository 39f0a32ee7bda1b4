#!/usr/bin/env bash
# Screenshots of the tray item in trayer, in its four states (idle, inhale, exhale, done)
# at scale 1 and 2: docs/tray-<state>-<scale>x.png. A real breath runs for each scale, so
# this takes a little over a minute. Needs a build in build/ (or the nuvel given).
#   scripts/tray-shots.sh [path/to/nuvel]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
nuvel=${1:-$here/build/nuvel}
docs=$here/docs
# shellcheck source=scripts/shoot-a-breath.sh
. "$here/scripts/shoot-a-breath.sh"

if [ -z "${NUVEL_TRAY_SHOTS_SCALE:-}" ]; then
    # Both scales at once, each on a desktop of its own with a tray of its height.
    pids=()
    for scale in 1 2; do
        NUVEL_TRAY_SHOTS_SCALE=$scale NUVEL_TRAY_HEIGHT=$((32 * scale)) \
            dbus-run-session -- "$here/scripts/with-desktop.sh" "$0" "$nuvel" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid"; done
    exit 0
fi

scale=$NUVEL_TRAY_SHOTS_SCALE
config=$(mktemp -d)
trap 'kill "${nuvel_pid:-}" 2>/dev/null || true; rm -rf "$config"' EXIT
# trayer sits at the top right, as wide as its one item: the crop is the whole tray.
width=$((24 * scale)) height=$((32 * scale))
shoot() {
    import -window root -crop "${width}x${height}+$((1280 - width))+0" +repage \
        "$docs/tray-$1-${scale}x.png"
}
shoot_a_breath "$nuvel" "$config" "$scale" 60.4
