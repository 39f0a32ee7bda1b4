#!/usr/bin/env bash
# Installs the Debian 12 packages Nuvel needs: `deps.sh run` to build and run it,
# `deps.sh test` for the tests and benchmarks as well. Only missing packages are fetched.
set -euo pipefail

build=(cmake g++ make pkg-config ccache
       qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland
       libxkbcommon-dev libxkbcommon-x11-dev libxcb1-dev libxcb-screensaver0-dev libxcb-shm0-dev
       libgtest-dev libbenchmark-dev
       fonts-noto-cjk dbus dbus-x11)
# The sound server's client for the two tones (PulseAudio's or PipeWire's server; the
# program needs libpulse0: 10 packages, 4 MB beyond Qt Widgets).
build+=(libpulse-dev)
test=(xvfb xauth xdotool openbox trayer x11-utils x11-xkb-utils xkb-data imagemagick pulseaudio-utils
      appstream desktop-file-utils dpkg-dev librsvg2-bin at-spi2-core weston
      xfce4-panel xfconf sway waybar wtype
      libglib2.0-bin dex python3-xdg lintian man-db
      clang-14 libclang-rt-14-dev)
# A real GNOME Shell on Wayland with XWayland and the AppIndicator extension, and a native
# Wayland window to put under the panel (144 packages, 102 MB).
test+=(gnome-shell gnome-shell-extension-appindicator xwayland gnome-screenshot)
# A real notification server for the reminder test.
test+=(dunst)
# The real KDE global-shortcut portal, for the test run against it (100 packages, 28 MB).
test+=(xdg-desktop-portal xdg-desktop-portal-kde libkf5globalaccel-bin)
# GNOME's settings backend of the portal, which answers GNOME's font, animation and contrast
# keys on any desktop (1 package, 0.7 MB; GTK 3 comes with gnome-shell above).
test+=(xdg-desktop-portal-gtk)
# Two monitors on one Xvfb (xrandr) and KWin and xfwm4 as other window managers there,
# without compositing (x11-xserver-utils: 2 packages, 1 MB; kwin-x11: 45 packages, 50 MB;
# xfwm4: 2 packages, 3 MB).
test+=(x11-xserver-utils kwin-x11 xfwm4)
# The Debian package's build in the install test: debhelper and fakeroot (15 packages,
# 9 MB installed); git lists the sources it packs.
test+=(debhelper fakeroot git)
# A real KDE Plasma 5.27 session, on Xvfb (kwin-x11, above) and headless on Wayland
# (kwin-wayland, with XWayland): plasmashell with its panel and tray, kded's
# StatusNotifierWatcher, the activity manager, Qt 5's Wayland platform for plasmashell
# (plasma-workspace, plasma-desktop, kwin-wayland, qtwayland5: 212 packages, 200 MB, about
# 30 s to fetch and unpack from a Debian mirror).
test+=(plasma-workspace plasma-desktop kwin-wayland qtwayland5)
# Keys and clicks KWin itself sees on Wayland, through its fake-input protocol (the
# protocol, wayland-scanner and the client library: 3 packages, 1 MB).
test+=(plasma-wayland-protocols libwayland-bin libwayland-dev)
# A real org.freedesktop.ScreenSaver service (xscreensaver's session helper), for the screen
# kept awake during a breath (2 packages, 4 MB).
test+=(xscreensaver)
# A private PipeWire sound server with a null sink, for hearing the tones (pulseaudio-utils
# records it; 8 packages, 10 MB, all of them already there with gnome-shell).
test+=(pipewire pipewire-pulse wireplumber)

wanted=("${build[@]}")
[ "${1:-run}" = test ] && wanted+=("${test[@]}")

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
