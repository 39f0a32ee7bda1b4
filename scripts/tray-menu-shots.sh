#!/usr/bin/env bash
# Screenshots of the tray item's menu, in English and Chinese, as the panels draw it:
# docs/tray-menu-xfce-<language>.png (xfce4-panel on a private X desktop) and
# docs/tray-menu-gnome-<language>.png (GNOME Shell with the AppIndicator extension, headless).
# They are taken by the tests that open the menu and click it, each on a desktop and a bus of
# its own; a test that cannot run here (a desktop not installed) skips, and its pictures are
# left as they were. Needs the test build in build/ (scripts/test.sh makes one).
#   scripts/tray-menu-shots.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
docs=${NUVEL_SHOTS_DIR:-$here/docs}
mkdir -p "$docs"

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
# The tests' own bare bus for each process: nothing of the machine is started behind our back.
run() { # test program, filter
    NUVEL_TRAY_MENU_SHOTS=$shots dbus-run-session --config-file="$build/tests/bus/session.conf" -- \
        "$build/tests/$1" --gtest_filter="$2" >"$shots/$1.log" 2>&1 ||
        { tail -n 20 "$shots/$1.log" >&2; echo "tray-menu-shots.sh: $1 failed" >&2; exit 1; }
}
run status_notifier_xfce_x11test 'Languages/XfcePanelMenu.*'
run gnome_shell_waylandtest 'Languages/GnomeShellMenu.*'

for picture in "$shots"/tray-menu-*.png; do
    [ -e "$picture" ] || continue
    cp "$picture" "$docs/"
    echo "$docs/$(basename "$picture")"
done
