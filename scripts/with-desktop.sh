#!/usr/bin/env bash
# Runs a command on a private X desktop: Xvfb on a free display, openbox as the window
# manager and trayer as the system tray (NUVEL_TRAY_HEIGHT pixels high, 32 unless set).
# Everything is stopped when the command ends.
set -euo pipefail

cleanup() {
    for pid in ${tray_pid:-} ${wm_pid:-} ${xvfb_pid:-}; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -f "${display_file:-}"
}
trap cleanup EXIT

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.05
done
export DISPLAY=":$(head -n1 "$display_file")"
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
trayer --edge top --align right --widthtype request --height "${NUVEL_TRAY_HEIGHT:-32}" --iconspacing 4 \
       --transparent true --alpha 0 --tint 0x303030 --SetDockType true >/dev/null 2>&1 &
tray_pid=$!
# Wait until the window manager and the tray have taken their selections.
for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
       xwininfo -root -tree 2>/dev/null | grep -q '"panel": ("panel" "trayer")'; then
        break
    fi
    sleep 0.05
done
"$@"
