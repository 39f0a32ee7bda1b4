#!/usr/bin/env bash
# Installs Nuvel the two ways users do and checks what lands on disk:
#  1. `cmake --install` into a scratch DESTDIR: exactly our files, each in its standard
#     place, the desktop entry and the AppStream metainfo valid, names that agree.
#  2. the .deb from `cpack -G DEB`: lintian finds no error and no warning in it, and (as
#     root) `dpkg -i` puts the same files under /usr and the program runs; `dpkg -r` then
#     leaves nothing of it behind.
# Usage: NUVEL_INSTALL_TEST=1 install_test.sh BUILD_DIR SOURCE_DIR
# Without NUVEL_INSTALL_TEST=1 it changes nothing and exits 77, which ctest reports as
# skipped.
set -euo pipefail

if [ "${NUVEL_INSTALL_TEST:-0}" != 1 ]; then
    echo "install_test: skipped; NUVEL_INSTALL_TEST=1 runs it (it installs the package)"
    exit 77
fi

build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

fail() {
    echo "install_test: FAIL: $*" >&2
    exit 1
}
need() {
    command -v "$1" >/dev/null || fail "$1 is not installed (package $2; see scripts/deps.sh)"
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need rsvg-convert librsvg2-bin
need lintian lintian
need man man-db

cache_value() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
app_id=$(cache_value NUVEL_APP_ID)
version=$(cache_value CMAKE_PROJECT_VERSION)
{ [ -n "$app_id" ] && [ -n "$version" ]; } || fail "no NUVEL_APP_ID or version in $build/CMakeCache.txt"
[ -x "$build/nuvel" ] || fail "$build/nuvel is not built"

scratch=$(mktemp -d)
installed_by_us=false
cleanup() {
    if $installed_by_us; then
        dpkg -r nuvel >/dev/null 2>&1 || echo "install_test: could not remove the package" >&2
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# Every file Nuvel installs, relative to the prefix; nothing else may be installed (the
# test programs and benchmarks in particular stay in the build tree). Beside the program,
# its private HTTPS helper and sound module.
private_dir=libexec/nuvel
expected=$(printf '%s\n' \
    bin/nuvel \
    "$private_dir/nuvel-https-get" \
    "$private_dir/nuvel-sound.so" \
    "share/applications/$app_id.desktop" \
    "share/dbus-1/services/$app_id.service" \
    "share/doc/nuvel/changelog.Debian.gz" \
    "share/doc/nuvel/copyright" \
    "share/icons/hicolor/scalable/apps/$app_id.svg" \
    "share/lintian/overrides/nuvel" \
    "share/man/man1/nuvel.1.gz" \
    "share/metainfo/$app_id.metainfo.xml" | sort)

# --- 1. cmake --install into a DESTDIR ---------------------------------------------------
root=$scratch/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
actual=$(cd "$root/usr" && find . ! -type d | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] ||
    fail "installed files differ from the expected set:$(diff <(echo "$expected") <(echo "$actual") || true)"
[ "$(find "$root" -mindepth 1 -maxdepth 1)" = "$root/usr" ] || fail "files installed outside the prefix"

[ -x "$root/usr/bin/nuvel" ] || fail "bin/nuvel is not executable"
[ "$(head -c 4 "$root/usr/bin/nuvel" | od -An -c | tr -d ' ')" = '177ELF' ] ||
    fail "bin/nuvel is not an ELF program"
# The program starts without the network and audio libraries: only its helper and its
# sound module link them.
needed() { objdump -p "$1" | awk '$1 == "NEEDED" { print $2 }'; }
needed "$root/usr/bin/nuvel" | grep -E 'Qt6Network|libpulse' &&
    fail "bin/nuvel links the libraries above"
needed "$root/usr/$private_dir/nuvel-https-get" | grep -q Qt6Network ||
    fail "the HTTPS helper does not link QtNetwork"
needed "$root/usr/$private_dir/nuvel-https-get" | grep -E 'Qt6(Widgets|Gui)|libpulse' &&
    fail "the HTTPS helper links the libraries above"
needed "$root/usr/$private_dir/nuvel-sound.so" | grep -q libpulse ||
    fail "the sound module does not link the sound server's client"
cmp -s "$root/usr/share/doc/nuvel/copyright" "$source/LICENSE" || fail "copyright is not LICENSE"

desktop=$root/usr/share/applications/$app_id.desktop
service=$root/usr/share/dbus-1/services/$app_id.service
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
icon=$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg

# desktop-file-validate exits non-zero on errors only; its hints and warnings count too.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
# The entry, the icon, the metainfo and the autostart entry the program writes all go by
# the app id; the launcher has to find the program and the icon by these names.
entry() { sed -n "/^\[$1\]/,/^\[/p" "$desktop" | sed -n "s/^$2=//p"; }
[ "$(entry 'Desktop Entry' Icon)" = "$app_id" ] || fail "Icon= is not $app_id"
[ "$(entry 'Desktop Entry' Exec)" = nuvel ] || fail "Exec= is not nuvel"
# The actions go by the names org.freedesktop.Application answers to.
[ "$(entry 'Desktop Entry' Actions)" = 'breathe;settings;' ] ||
    fail "Actions= is not breathe;settings;"
for action in breathe settings; do
    [ "$(entry "Desktop Action $action" Exec)" = "nuvel --$action" ] ||
        fail "the $action action does not run nuvel --$action"
done
[ "$(entry 'Desktop Entry' 'Name\[zh_CN\]')" = '澄息' ] || fail "Name[zh_CN] is not 澄息"
# Launchers run Exec=; the bus starts Nuvel only for a call to its name.
grep -q '^DBusActivatable' "$desktop" && fail "DBusActivatable is set"
# The windows' WM_CLASS is the program's name.
[ "$(entry 'Desktop Entry' StartupWMClass)" = nuvel ] || fail "StartupWMClass= is not nuvel"
[ "$(entry 'Desktop Entry' X-GNOME-UsesNotifications)" = true ] ||
    fail "X-GNOME-UsesNotifications= is not true"

# The D-Bus service file: named after the name it starts, running the installed program by
# its absolute path (the bus does not search PATH).
[ "$(sed -n 1p "$service")" = '[D-BUS Service]' ] || fail "$app_id.service has no [D-BUS Service]"
[ "$(sed -n 's/^Name=//p' "$service")" = "$app_id" ] || fail "the service's Name= is not $app_id"
[ "$(sed -n 's/^Exec=//p' "$service")" = /usr/bin/nuvel ] ||
    fail "the service's Exec= is not /usr/bin/nuvel: $(cat "$service")"

report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
    fail "appstreamcli validate: $report"
# The tree check also ties the metainfo's launchable to the installed desktop entry.
report=$(appstreamcli validate-tree --no-net "$root/usr" 2>&1) ||
    fail "appstreamcli validate-tree: $report"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
grep -q '@[A-Z_]*@' "$desktop" "$metainfo" "$service" && fail "an @VARIABLE@ was left unconfigured"

# The manual page renders without a complaint from man and names the files it documents.
manual=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$root/usr/share/man/man1/nuvel.1.gz" 2>"$scratch/man.err") ||
    fail "man could not render nuvel(1): $(cat "$scratch/man.err")"
[ ! -s "$scratch/man.err" ] || fail "man warns about nuvel(1): $(cat "$scratch/man.err")"
for text in --breathe --settings --quit nuvel/nuvel.conf "autostart/$app_id.desktop" 'EXIT STATUS'; do
    grep -qF -- "$text" <<<"$manual" || fail "nuvel(1) does not mention $text"
done
zcat "$root/usr/share/doc/nuvel/changelog.Debian.gz" | head -n1 | grep -q "^nuvel ($version-1) " ||
    fail "the changelog's first entry is not $version-1"

rsvg-convert -w 48 -h 48 -o "$scratch/icon.png" "$icon" || fail "the icon does not render"
[ -s "$scratch/icon.png" ] || fail "the icon rendered empty"
echo "install_test: cmake --install tree ok"

# --- 2. the .deb ---------------------------------------------------------------------------
need cpack cmake
need dpkg-shlibdeps dpkg-dev

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$scratch/pkg/nuvel_$version-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch/pkg")"

# Debian's package checker: no error and no warning (informational notes are fine).
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$scratch/lintian.log")"
grep -E '^[EW]: ' "$scratch/lintian.log" && fail "lintian reports the lines above"
# Only the one override the package carries may hide anything.
grep -E '^N: .*override' "$scratch/lintian.log" | grep -v initial-upload-closes-no-bugs &&
    fail "lintian overrides more than expected"
echo "install_test: lintian finds no error or warning"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = nuvel ] || fail "Package is $(field Package)"
[ "$(field Section)" = utils ] || fail "Section is $(field Section)"
[ "$(field Maintainer)" = 'The Nuvel project <dev@nuvel.org>' ] ||
    fail "Maintainer is $(field Maintainer)"
# dpkg-shlibdeps found the Qt libraries the program links.
field Depends | grep -q 'libqt6widgets6' || fail "Depends lacks Qt: $(field Depends)"
[ -n "$(field Description)" ] || fail "no Description"

# The package holds exactly the files of the install tree, under /usr.
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
[ "$packaged" = "$expected" ] ||
    fail "the .deb's files differ:$(diff <(echo "$expected") <(echo "$packaged") || true)"
# Directories the package brings that are not on this machine yet must go with it.
new_dirs=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ {print $6}' | sed 's|^\.||; s|/$||' |
    while read -r dir; do [ -z "$dir" ] || [ -e "$dir" ] || echo "$dir"; done)

if [ "$(id -u)" -ne 0 ]; then
    echo "install_test: skipped dpkg -i / -r (needs root)"
    exit 0
fi
if dpkg-query -W -f='${Status}' nuvel 2>/dev/null | grep -q 'ok installed'; then
    echo "install_test: skipped dpkg -i / -r (a nuvel package is already installed here)"
    exit 0
fi
installed_by_us=true
dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i failed"; }
listed=$(dpkg -L nuvel)
while read -r file; do
    [ -f "/usr/$file" ] || fail "/usr/$file is missing after dpkg -i"
    grep -qx "/usr/$file" <<<"$listed" || fail "dpkg -L nuvel does not list /usr/$file"
done <<<"$expected"
# A launcher runs the entry's Exec= through PATH: it has to reach the installed program.
[ "$(PATH=/usr/bin:/bin command -v nuvel)" = /usr/bin/nuvel ] || fail "nuvel is not on PATH"
# With no display at all, as over ssh.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 /usr/bin/nuvel --version \
    2>"$scratch/stderr") || fail "nuvel --version failed: $out $(cat "$scratch/stderr")"
[ "$out" = "nuvel $version" ] || fail "nuvel --version printed: $out"
[ "$(sed -n 's/^Exec=//p' /usr/share/dbus-1/services/"$app_id".service)" = /usr/bin/nuvel ] ||
    fail "the installed service does not run /usr/bin/nuvel"

dpkg -r nuvel >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -r failed"; }
installed_by_us=false
dpkg -L nuvel >/dev/null 2>&1 && fail "dpkg -L nuvel still answers after dpkg -r"
status=$(dpkg-query -W -f='${Status}' nuvel 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = 'unknown ok not-installed' ] ||
    fail "after dpkg -r the package is '$status' (config files left?)"
while read -r file; do
    [ ! -e "/usr/$file" ] || fail "/usr/$file is left after dpkg -r"
done <<<"$expected"
for dir in $new_dirs; do
    [ ! -e "$dir" ] || fail "$dir is left after dpkg -r"
done
echo "install_test: .deb installs and removes cleanly"
