#!/usr/bin/env bash
# Refreshes the screenshots in docs/: the real program on a private X desktop (tray,
# tray window, settings tabs, the shortcut recorder) and the breath panel and About page rendered
# offscreen on a moved clock. Needs a build in build/ (scripts/test.sh makes one). The
# tray item's states have a script of their own, scripts/tray-shots.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
docs=$here/docs

if [ -z "${NUVEL_SHOTS_INSIDE:-}" ]; then
    mkdir -p "$docs"
    QT_QPA_PLATFORM=offscreen "$build/tests/panel_shots" "$docs" >/dev/null
    QT_QPA_PLATFORM=offscreen "$build/tests/about_shots" "$docs" >/dev/null
    export NUVEL_SHOTS_INSIDE=1
    # A bare bus, as the tests use: nothing of the machine is started behind our back.
    exec dbus-run-session --config-file="$build/tests/bus/session.conf" -- \
        "$here/scripts/with-desktop.sh" "$0"
fi

shoot() { # lang theme name
    local lang=$1 theme=$2 name=$3 config
    config=$(mktemp -d)
    mkdir -p "$config/nuvel"
    [ "$theme" = dark ] && printf '[General]\nnuvel.theme=dark\n' >"$config/nuvel/nuvel.conf"
    XDG_CONFIG_HOME=$config LANG=$lang "$build/nuvel" 2>/dev/null &
    local pid=$!
    sleep 2
    local icon
    icon=$(xdotool search --classname nuvel | while read -r w; do
        xwininfo -id "$w" | grep -q 'Width: 22' && echo "$w"; done | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    local settings="" try
    for try in 1 2 3; do
        xdotool mousemove --sync $((X + 10)) $((Y + 10))
        sleep 0.5
        xdotool click 1
        sleep 1
        [ "$try" = 1 ] && import -window root -crop 420x300+860+0 +repage "$docs/menu-$name-$theme.png"
        xdotool key ctrl+comma
        sleep 1.5
        # The settings window: Nuvel's visible window that is 440 wide.
        settings=$(xdotool search --onlyvisible --classname nuvel 2>/dev/null | while read -r w; do
            xwininfo -id "$w" | grep -q 'Width: 440' && echo "$w"; done | head -n1 || true)
        [ -n "$settings" ] && break
    done
    [ -n "$settings" ] || { echo "the settings window did not open" >&2; exit 1; }
    xdotool windowmove "$settings" 40 40
    sleep 0.5
    import -window "$settings" -frame "$docs/settings-$name-$theme.png" 2>/dev/null ||
        import -window root -crop 460x700+30+20 +repage "$docs/settings-$name-$theme.png"
    # The recorder: Change, then a plain letter, which it refuses while it keeps
    # waiting. The Change button sits at the right end of the shortcut row.
    xdotool mousemove --sync --window "$settings" 367 206 click 1
    sleep 0.7
    xdotool key k
    sleep 1
    import -window "$settings" -frame "$docs/recorder-$name-$theme.png" 2>/dev/null ||
        import -window root -crop 460x700+30+20 +repage "$docs/recorder-$name-$theme.png"
    xdotool key Escape
    sleep 0.5
    # The About tab: Ctrl+Tab moves to the next tab.
    xdotool key ctrl+Tab
    sleep 2
    import -window root -crop 460x700+30+20 +repage "$docs/about-tab-$name-$theme.png"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    rm -rf "$config"
}

for theme in ${NUVEL_SHOTS_THEMES:-light dark}; do
    shoot en_US.UTF-8 "$theme" en
    shoot zh_CN.UTF-8 "$theme" zh
done
