#!/usr/bin/env bash
# Draws a reminder as a desktop shows it, in both languages: Nuvel's notification on a
# private X desktop whose notification server is GNOME's notification-daemon (it draws
# the buttons), shot as docs/reminder-LANG.png. Needs a test build in build/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
docs=${NUVEL_SHOTS_DIR:-$here/docs}
daemon=/usr/lib/notification-daemon/notification-daemon

if [ -z "${NUVEL_SHOTS_INSIDE:-}" ]; then
    [ -x "$daemon" ] || { echo "reminder-shots.sh: install notification-daemon" >&2; exit 1; }
    mkdir -p "$docs"
    export NUVEL_SHOTS_INSIDE=1
    exec dbus-run-session --config-file="$build/tests/bus/session.conf" -- \
        "$here/scripts/with-desktop.sh" "$0"
fi

server=""
tmp=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$tmp"' EXIT
serving() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
        grep -q true
}

for lang in en_US.UTF-8:en zh_CN.UTF-8:zh; do
    # A server of its own for each shot: nothing of the last one is left on the screen.
    "$daemon" 2>/dev/null &
    server=$!
    for _ in $(seq 100); do serving && break; sleep 0.1; done
    rm -rf "$tmp/config"
    mkdir -p "$tmp/config"
    XDG_CONFIG_HOME=$tmp/config LANG=${lang%%:*} "$build/tests/reminder_shots" >"$tmp/said" &
    shot=$!
    for _ in $(seq 100); do grep -q . "$tmp/said" && break; sleep 0.1; done
    grep -qx shown "$tmp/said" || { echo "reminder-shots.sh: not shown: $(cat "$tmp/said")" >&2; exit 1; }
    sleep 1 # the server's first frame
    import -window root -crop 420x120+860+0 +repage "$docs/reminder-${lang##*:}.png"
    kill "$shot" "$server"
    wait "$shot" "$server" 2>/dev/null || true
    for _ in $(seq 100); do serving || break; sleep 0.1; done
done
