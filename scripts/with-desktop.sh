#!/usr/bin/env bash
# Runs a command on a private X desktop: Xvfb on a free display, openbox as the window
# manager and trayer as the system tray (NUVEL_TRAY_HEIGHT pixels high, 32 unless set).
# Everything is stopped when the command ends. When a piece of the desktop does not come
# up, it says which and stops before running the command.
set -euo pipefail

fail() {
    echo "with-desktop.sh: $*" >&2
    exit 1
}

cleanup() {
    for pid in ${tray_pid:-} ${wm_pid:-} ${xvfb_pid:-}; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -f "${display_file:-}" "${xvfb_log:-}" "${wm_log:-}"
}
trap cleanup EXIT

for tool in Xvfb:xvfb openbox:openbox trayer:trayer xprop:x11-utils xwininfo:x11-utils; do
    command -v "${tool%%:*}" >/dev/null ||
        fail "${tool%%:*} is not installed (package ${tool#*:}; scripts/deps.sh test installs it)"
done

# Polls a condition every 50 ms for up to $1 seconds while process $2 lives.
# Answers 0 when the condition held, 1 when time ran out, 2 when the process ended.
wait_until() {
    local seconds=$1 pid=$2 tries
    shift 2
    for ((tries = seconds * 20; tries > 0; tries--)); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || return 2
        sleep 0.05
    done
    return 1
}

# Whether the output of a command (all of it, read before looking) contains $1. Piped
# into grep -q instead, a command whose output outlasts grep's first match dies of
# SIGPIPE, which pipefail reports as a failure: xwininfo's tree does, once it is larger
# than one write.
output_has() {
    local pattern=$1 output
    shift
    output=$("$@" 2>/dev/null) || return 1
    grep -qF -- "$pattern" <<<"$output"
}

display_file=$(mktemp)
# -noreset: by default the server resets when its last client leaves, and refuses
# connections meanwhile, so a window manager starting just after a probe could not connect.
xvfb_log=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$display_file" 2>"$xvfb_log" &
xvfb_pid=$!
display_known() { [ -s "$display_file" ]; }
wait_until 10 "$xvfb_pid" display_known ||
    fail "Xvfb did not start a display within 10 s: $(tail -n 3 "$xvfb_log")"
export DISPLAY=":$(head -n1 "$display_file")"
# For the benchmarks, which count the server's work as well.
export NUVEL_X_SERVER_PID=$xvfb_pid
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11
xprop -root >/dev/null 2>&1 || fail "Xvfb said $DISPLAY but nothing answers there"

wm_log=$(mktemp)
openbox --sm-disable >"$wm_log" 2>&1 &
wm_pid=$!
wm_up() { output_has 'window id' xprop -root _NET_SUPPORTING_WM_CHECK; }
wait_until 10 "$wm_pid" wm_up || case $? in
    2) wait "$wm_pid" && status=0 || status=$?
       fail "openbox ended (status $status) before it managed $DISPLAY: $(tail -n 8 "$wm_log")" ;;
    *) fail "openbox did not manage $DISPLAY within 10 s" ;;
esac

# The tray needs no screen reader: without the accessibility bridge it does not wait on the
# accessibility bus, which the bus starts on first use.
NO_AT_BRIDGE=1 trayer --edge top --align right --widthtype request --height "${NUVEL_TRAY_HEIGHT:-32}" --iconspacing 4 \
       --transparent true --alpha 0 --tint 0x303030 --SetDockType true >/dev/null 2>&1 &
tray_pid=$!
tray_up() { output_has '"panel": ("panel" "trayer")' xwininfo -root -tree; }
wait_until 30 "$tray_pid" tray_up || case $? in
    2) fail "trayer ended before its panel appeared on $DISPLAY" ;;
    *) fail "trayer's panel did not appear on $DISPLAY within 30 s" ;;
esac
"$@"
