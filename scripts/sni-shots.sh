#!/usr/bin/env bash
# Screenshots of the tray item in a StatusNotifierItem host, in its four states (idle,
# inhale, exhale, done) at scale 1 and 2: docs/tray-sni-<state>-<scale>x.png. The host is
# xfce4-panel holding only its notification area, on a private X desktop and a private bus
# with no service folders, reading its layout from an xfconfd of its own. A real breath runs
# for each scale, so this takes a little over a minute. Needs a build in build/ (or the
# nuvel given).
#   scripts/sni-shots.sh [path/to/nuvel]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/shoot-a-breath.sh
. "$here/scripts/shoot-a-breath.sh"
nuvel=${1:-$here/build/nuvel}
docs=$here/docs

if [ -z "${NUVEL_SNI_SHOTS_SCALE:-}" ]; then
    # Both scales at once, each on a desktop and a bus of its own.
    NUVEL_SNI_SHOTS_SCALE=1 "$0" "$nuvel" &
    one=$!
    NUVEL_SNI_SHOTS_SCALE=2 "$0" "$nuvel"
    wait "$one"
    exit 0
fi
scale=$NUVEL_SNI_SHOTS_SCALE
# The panel's size is in GTK's logical pixels; GDK_SCALE doubles it on screen.
panel_height=32

folder=$(mktemp -d)
pids=()
cleanup() {
    kill "${nuvel_pid:-}" 2>/dev/null || true
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$folder"
}
trap cleanup EXIT
wait_for() { # command...: up to twenty seconds
    for _ in $(seq 400); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    echo "sni-shots: gave up waiting for: $*" >&2
    exit 1
}

# A session bus of its own, without service folders.
cat >"$folder/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$folder/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --nofork --config-file="$folder/bus.conf" --print-address=3 \
    3>"$folder/bus.address" 2>/dev/null &
pids+=($!)
wait_for test -s "$folder/bus.address"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$folder/bus.address")
export DBUS_SESSION_BUS_ADDRESS

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$folder/display" 2>/dev/null &
pids+=($!)
wait_for test -s "$folder/display"
DISPLAY=":$(head -n1 "$folder/display")"
export DISPLAY
unset WAYLAND_DISPLAY SESSION_MANAGER
export XDG_SESSION_TYPE=x11
export XDG_RUNTIME_DIR=$folder/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# One panel along the top edge, full width, with the notification area as its only plugin.
channels=$folder/config/xfce4/xfconf/xfce-perchannel-xml
mkdir -p "$channels" "$folder/xdg"
cat >"$channels/xfce4-panel.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="$panel_height"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
EOF
# The panel's settings live in the scratch folder only; the machine's defaults are hidden
# so it never asks how to set itself up.
desktop_env=(XDG_CONFIG_HOME="$folder/config" XDG_CONFIG_DIRS="$folder/xdg"
    XDG_DATA_HOME="$folder/data" XDG_CACHE_HOME="$folder/cache" NO_AT_BRIDGE=1
    GDK_BACKEND=x11 GDK_SCALE="$scale")
env "${desktop_env[@]}" openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
# xfconfd is normally started by D-Bus activation, which this bus does not do.
env "${desktop_env[@]}" /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd >/dev/null 2>&1 &
pids+=($!)
wait_for dbus-send --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetNameOwner string:org.xfce.Xfconf
env "${desktop_env[@]}" xfce4-panel >/dev/null 2>&1 &
pids+=($!)
host_up() {
    dbus-send --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:IsStatusNotifierHostRegistered | grep -q 'boolean true'
}
wait_for host_up
# The panel has its strip once the window manager keeps windows below it.
strip_reserved() {
    [ "$(xprop -root _NET_WORKAREA | cut -d= -f2 | cut -d, -f2)" -ge $((panel_height * scale)) ]
}
wait_for strip_reserved
sleep 1

# The notification area is the panel's first plugin, at its left end: the crop is that end
# of the strip, with some room to the item's right.
width=$((48 * scale)) height=$((panel_height * scale))
shoot() {
    import -window root -crop "${width}x${height}+0+0" +repage "$docs/tray-sni-$1-${scale}x.png"
}
config=$folder/nuvel
mkdir -p "$config"
shoot_a_breath "$nuvel" "$config" "$scale" 60.3
