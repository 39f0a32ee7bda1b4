#!/usr/bin/env bash
# Refreshes the screenshots in docs/: the real program on a private X desktop (tray,
# tray window, settings tabs, the shortcut recorder) and the breath panel and About page rendered
# offscreen on a moved clock. Needs a build in build/ (scripts/test.sh makes one). The
# tray item's states have a script of their own, scripts/tray-shots.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
docs=${NUVEL_SHOTS_DIR:-$here/docs}

if [ -z "${NUVEL_SHOTS_INSIDE:-}" ]; then
    mkdir -p "$docs"
    QT_QPA_PLATFORM=offscreen "$build/tests/panel_shots" "$docs" >/dev/null
    QT_QPA_PLATFORM=offscreen "$build/tests/about_shots" "$docs" >/dev/null
    export NUVEL_SHOTS_INSIDE=1
    # A bare bus, as the tests use: nothing of the machine is started behind our back.
    exec dbus-run-session --config-file="$build/tests/bus/session.conf" -- \
        "$here/scripts/with-desktop.sh" "$0"
fi

fail() {
    echo "screenshots.sh: $*" >&2
    exit 1
}

# Polls a command every 100 ms for up to $1 seconds; prints its output once non-empty.
wait_for() {
    local seconds=$1 tries found
    shift
    for ((tries = seconds * 10; tries > 0; tries--)); do
        found=$("$@" 2>/dev/null || true)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

# Nuvel's visible window of this width, if any.
window_of_width() { # width
    xdotool search --onlyvisible --classname nuvel 2>/dev/null | while read -r w; do
        xwininfo -id "$w" | grep -q "Width: $1\$" && echo "$w"; done | head -n1
}

window_not_of_width() { # width
    xdotool search --onlyvisible --classname nuvel 2>/dev/null | while read -r w; do
        xwininfo -id "$w" | grep -q "Width: $1\$" || echo "$w"; done | head -n1
}

# What a shot started, ended however the shot ends.
pid=""
config=""
end_shot() {
    [ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    [ -n "$config" ] && rm -rf "$config"
    pid=""
    config=""
}
trap end_shot EXIT

# With a fourth argument, a settings line such as a custom rhythm: only the settings
# window is shot, as PREFIX-NAME-THEME.png (PREFIX settings-rhythm unless given).
shoot() { # lang theme name [setting [prefix]]
    local lang=$1 theme=$2 name=$3 setting=${4:-} prefix=${5:-settings-rhythm}
    config=$(mktemp -d)
    mkdir -p "$config/nuvel"
    # A Nuvel that has run before: the first launch's note would open the tray window.
    printf '[General]\nnuvel.welcomed=true\n' >"$config/nuvel/nuvel.conf"
    [ "$theme" = dark ] && printf 'nuvel.theme=dark\n' >>"$config/nuvel/nuvel.conf"
    [ -n "$setting" ] && printf '%s\n' "$setting" >>"$config/nuvel/nuvel.conf"
    XDG_CONFIG_HOME=$config LANG=$lang "$build/nuvel" 2>/dev/null &
    pid=$!
    local icon
    icon=$(wait_for 10 window_of_width 22) || fail "the tray item did not appear ($lang, $theme)"
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    # The tray item may take a click before it is ready for one: click until the tray
    # window opens (Nuvel's visible window that is not the tray item).
    local menu="" settings="" try
    for try in 1 2 3; do
        xdotool mousemove --sync $((X + 10)) $((Y + 10)) click 1
        menu=$(wait_for 3 window_not_of_width 22) && break
    done
    [ -n "$menu" ] || fail "the tray window did not open ($lang, $theme)"
    sleep 0.3 # its first frame
    [ -n "$setting" ] ||
        import -window root -crop 420x300+860+0 +repage "$docs/menu-$name-$theme.png"
    for try in 1 2 3; do
        xdotool key ctrl+comma
        settings=$(wait_for 3 window_of_width 440) && break
    done
    [ -n "$settings" ] || fail "the settings window did not open ($lang, $theme)"
    xdotool windowmove --sync "$settings" 40 40
    sleep 0.3 # its first frame at the new place
    if [ -n "$setting" ]; then
        import -window "$settings" -frame "$docs/$prefix-$name-$theme.png" 2>/dev/null ||
            import -window root -crop 460x700+30+20 +repage "$docs/$prefix-$name-$theme.png"
        end_shot
        return
    fi
    import -window "$settings" -frame "$docs/settings-$name-$theme.png" 2>/dev/null ||
        import -window root -crop 460x700+30+20 +repage "$docs/settings-$name-$theme.png"
    # The recorder: Change, then a plain letter, which it refuses while it keeps
    # waiting. The Change button sits at the right end of the shortcut row, a little
    # lower in Chinese, whose rows are taller: this spot is on it in both. Its states
    # show nowhere outside the window, so each gets a moment to be drawn.
    xdotool mousemove --sync --window "$settings" 367 216 click 1
    sleep 0.5
    xdotool key k
    sleep 0.5
    import -window "$settings" -frame "$docs/recorder-$name-$theme.png" 2>/dev/null ||
        import -window root -crop 460x700+30+20 +repage "$docs/recorder-$name-$theme.png"
    xdotool key Escape
    # The About tab: Ctrl+Tab moves to the next tab.
    sleep 0.3
    xdotool key ctrl+Tab
    sleep 1 # the rising lines settle
    import -window root -crop 460x700+30+20 +repage "$docs/about-tab-$name-$theme.png"
    end_shot
}

for theme in ${NUVEL_SHOTS_THEMES:-light dark}; do
    shoot en_US.UTF-8 "$theme" en
    shoot zh_CN.UTF-8 "$theme" zh
done
# The rhythm rows with the custom rhythm's four lengths showing.
custom='nuvel.rhythm=custom
nuvel.rhythmCustom="4,2,6,1.5"'
for theme in ${NUVEL_SHOTS_THEMES:-light dark}; do
    shoot en_US.UTF-8 "$theme" en "$custom"
    shoot zh_CN.UTF-8 "$theme" zh "$custom"
done
# The Remind me row set to every hour.
for theme in ${NUVEL_SHOTS_THEMES:-light dark}; do
    shoot en_US.UTF-8 "$theme" en nuvel.remindMinutes=60 settings-remind
    shoot zh_CN.UTF-8 "$theme" zh nuvel.remindMinutes=60 settings-remind
done
