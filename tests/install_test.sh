#!/usr/bin/env bash
# Installs Nuvel the two ways users do and checks what lands on disk:
#  1. `cmake --install` into a scratch DESTDIR: exactly our files (none of them Debian's
#     own), each in its standard place; the desktop entry, the AppStream metainfo, the
#     manual page, the icons and the shell completion valid; names that agree.
#  2. the Debian package from debian/, built with dpkg-buildpackage from a copy of the
#     tracked sources (source and binary): lintian --pedantic finds nothing but the tags
#     listed below, the package holds the files of step 1 plus Debian's own, a second
#     packaging of the same build gives the same bytes, and (as root) `dpkg -i` puts the
#     files under /usr and the program runs; `dpkg -r` then leaves nothing behind.
# Usage: NUVEL_INSTALL_TEST=1 install_test.sh BUILD_DIR SOURCE_DIR
# Without NUVEL_INSTALL_TEST=1 it changes nothing and exits 77, which ctest reports as
# skipped. The package's own unit-test step is skipped here (nocheck): the suite runs
# those tests itself.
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
need dpkg-buildpackage dpkg-dev
need dh debhelper
need git git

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
icon_sizes="16 22 24 32 48 64 128 256 512"
expected=$(
    printf '%s\n' \
        bin/nuvel \
        "$private_dir/nuvel-https-get" \
        "$private_dir/nuvel-sound.so" \
        "share/applications/$app_id.desktop" \
        share/bash-completion/completions/nuvel \
        "share/dbus-1/services/$app_id.service" \
        "share/icons/hicolor/scalable/apps/$app_id.svg" \
        "share/icons/hicolor/symbolic/apps/$app_id-symbolic.svg" \
        share/man/man1/nuvel.1 \
        "share/metainfo/$app_id.metainfo.xml"
    for size in $icon_sizes; do echo "share/icons/hicolor/${size}x$size/apps/$app_id.png"; done |
        sort
)
expected=$(sort <<<"$expected")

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

# The manual page renders without a complaint from man and names every option, every
# settings key and the files it documents.
manual=$(MANWIDTH=400 LC_ALL=C.UTF-8 man --warnings -l "$root/usr/share/man/man1/nuvel.1" 2>"$scratch/man.err") ||
    fail "man could not render nuvel(1): $(cat "$scratch/man.err")"
[ ! -s "$scratch/man.err" ] || fail "man warns about nuvel(1): $(cat "$scratch/man.err")"
options=$(env -u DISPLAY -u WAYLAND_DISPLAY "$build/nuvel" --help | grep -oE -- '--[a-z-]+' | sort -u)
[ -n "$options" ] || fail "nuvel --help lists no option"
keys=$(grep -rhoE '"nuvel\.[a-zA-Z]+"' "$source/app" | tr -d '"' | sort -u)
for text in $options --say-where $keys nuvel/nuvel.conf "autostart/$app_id.desktop" \
    'EXIT STATUS' ENVIRONMENT XDG_CONFIG_HOME QT_QPA_PLATFORM nuvel.desktop.debug \
    org.freedesktop.Application "/${app_id//.//}" libexec/nuvel; do
    grep -qF -- "$text" <<<"$manual" || fail "nuvel(1) does not mention $text"
done
grep -qF -- "$(cache_value CMAKE_PROJECT_VERSION)" <<<"$manual" || fail "nuvel(1) names no version"

# The PNG icons have the sizes of their folders (the width and height in the IHDR chunk).
for size in $icon_sizes; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
    [ "$dims" = "${size}x$size" ] || fail "the ${size}x$size icon is $dims"
done
rsvg-convert -w 16 -h 16 -o "$scratch/symbolic.png" \
    "$root/usr/share/icons/hicolor/symbolic/apps/$app_id-symbolic.svg" ||
    fail "the symbolic icon does not render"

# The completion offers the options, one request at a time.
completion=$root/usr/share/bash-completion/completions/nuvel
complete_words() {
    bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _nuvel; echo "${COMPREPLY[*]}"' \
        _ "$completion" "$@"
}
[ "$(complete_words nuvel --b)" = --breathe ] || fail "completing --b gave: $(complete_words nuvel --b)"
[ "$(complete_words nuvel '')" = '--breathe --settings --quit --help --version' ] ||
    fail "completing nothing gave: $(complete_words nuvel '')"
[ -z "$(complete_words nuvel --quit '')" ] || fail "a second request was offered"

rsvg-convert -w 48 -h 48 -o "$scratch/icon.png" "$icon" || fail "the icon does not render"
[ -s "$scratch/icon.png" ] || fail "the icon rendered empty"
echo "install_test: cmake --install tree ok"

# --- 1b. a build without the update check (NUVEL_UPDATE_CHECK=OFF) -------------------------
# Configured in full; of its build, the pieces the switch changes (the program's wiring,
# the endpoint, the About page): compiling all of it again would double this test's time,
# and the About page without the check's controls is a unit test's (about_page_test).
off=$scratch/update-check-off
cmake -S "$source" -B "$off" -DCMAKE_BUILD_TYPE=Debug -DNUVEL_UPDATE_CHECK=OFF -DNUVEL_TESTS=OFF \
    -DNUVEL_BENCH=OFF >"$scratch/off.log" 2>&1 || { cat "$scratch/off.log" >&2; fail "the OFF build does not configure"; }
{ make -C "$off/app" main.o && make -C "$off/app/update" UpdateLookup.o UpdateCenter.o &&
    make -C "$off/app/about" AboutPage.o; } \
    >>"$scratch/off.log" 2>&1 || { tail -n 30 "$scratch/off.log" >&2; fail "the OFF build does not compile"; }
grep -q 'updateCheck = false;' "$off/generated/platform/BuildInfo.h" || fail "the OFF build checks for updates"
grep -q nuvel-https-get "$off/cmake_install.cmake" && fail "the OFF build installs the HTTPS helper"
grep -q 'version\.json' "$off/doc/nuvel.1" && fail "the OFF build's manual page speaks of the update check"
echo "install_test: a build without the update check configures, compiles and installs no helper"

# --- 2. the Debian package ------------------------------------------------------------------
# From a copy of the tracked sources (and the changes not yet committed), as the upstream
# tarball and its unpacked tree; the suite's build folder stays out of it.
changelog_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[ "${changelog_version%-*}" = "$version" ] ||
    fail "debian/changelog's $changelog_version is not the version $version (NEWS)"
git -C "$source" rev-parse --git-dir >/dev/null 2>&1 ||
    fail "$source is not a git checkout: the package is made of its tracked files"
tree=$scratch/pkg/nuvel-$version
mkdir -p "$tree"
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done) \
    >"$scratch/files"
tar -C "$source" --null -T "$scratch/files" -cf - | tar -C "$tree" -xf -
epoch=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Timestamp)
tar -C "$scratch/pkg" --exclude="nuvel-$version/debian" --sort=name --mtime="@$epoch" \
    --owner=0 --group=0 --numeric-owner -cf - "nuvel-$version" |
    gzip -9n >"$scratch/pkg/nuvel_$version.orig.tar.gz"

build_started=$SECONDS
(cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" SOURCE_DATE_EPOCH=$epoch \
    dpkg-buildpackage -us -uc) >"$scratch/build.log" 2>&1 ||
    { tail -n 60 "$scratch/build.log" >&2; fail "dpkg-buildpackage failed"; }
echo "install_test: dpkg-buildpackage took $((SECONDS - build_started))s"
grep -E '^dpkg-(buildpackage|source|genchanges|deb): ' "$scratch/build.log" || true
arch=$(dpkg --print-architecture)
deb=$scratch/pkg/nuvel_${changelog_version}_$arch.deb
changes=$scratch/pkg/nuvel_${changelog_version}_$arch.changes
[ -f "$deb" ] || fail "no $(basename "$deb"); the build made: $(ls "$scratch/pkg")"

# The binary package's files come from the build: packaging the same build again must
# give the same bytes (scripts/deb-twice.sh compares two whole builds, programs and all).
cp "$deb" "$scratch/first.deb"
cp "$changes" "$scratch/first.changes"
(cd "$tree" && SOURCE_DATE_EPOCH=$epoch fakeroot debian/rules binary) >"$scratch/again.log" 2>&1 ||
    { tail -n 30 "$scratch/again.log" >&2; fail "packaging the build again failed"; }
cmp "$scratch/first.deb" "$deb" || fail "packaging the same build twice gave different bytes"
echo "install_test: packaging the build twice gives the same bytes"
(cd "$tree" && dpkg-genchanges -O"$changes") >/dev/null 2>&1 || fail "dpkg-genchanges failed"

# Debian's package checker on the source and the binary package, pedantic: every tag it
# shows is printed, and any tag beyond these fails:
#   initial-upload-closes-no-bugs, hardening-no-fortify-functions (overridden in
#     debian/nuvel.lintian-overrides, which says why);
#   debian-watch-does-not-check-openpgp-signature (experimental): the release tags are
#     not signed, so there is no key for the watch file to check them with.
lintian --pedantic -I -E --show-overrides --tag-display-limit 0 "$changes" \
    >"$scratch/lintian.log" 2>&1 || true
grep -v '^running with root privileges' "$scratch/lintian.log" || true
unexpected=$(grep -vE '^(N: |O: |running with root privileges|$)' "$scratch/lintian.log" |
    grep -vE '^X: nuvel source: debian-watch-does-not-check-openpgp-signature ' || true)
[ -z "$unexpected" ] || fail "lintian reports: $unexpected"
overridden=$(sed -n 's/^O: [^:]*: \([^ ]*\).*/\1/p' "$scratch/lintian.log" | sort -u | tr '\n' ' ')
[ "$overridden" = 'hardening-no-fortify-functions initial-upload-closes-no-bugs ' ] ||
    fail "lintian overrides other tags than expected: $overridden"
echo "install_test: lintian --pedantic shows only the tags above"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = nuvel ] || fail "Package is $(field Package)"
[ "$(field Section)" = utils ] || fail "Section is $(field Section)"
[ "$(field Maintainer)" = 'The Nuvel project <dev@nuvel.org>' ] ||
    fail "Maintainer is $(field Maintainer)"
# dpkg-shlibdeps found the Qt libraries the program links.
field Depends | grep -q 'libqt6widgets6' || fail "Depends lacks Qt: $(field Depends)"
[ -n "$(field Description)" ] || fail "no Description"

# The package holds the files of the install tree under /usr (the manual page
# compressed) and Debian's own: the changelog, the copyright and the lintian override.
expected=$(sed 's|^share/man/man1/nuvel\.1$|&.gz|' <<<"$expected"
    printf '%s\n' share/doc/nuvel/changelog.Debian.gz share/doc/nuvel/copyright \
        share/lintian/overrides/nuvel)
expected=$(sort <<<"$expected")
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
[ "$packaged" = "$expected" ] ||
    fail "the .deb's files differ:$(diff <(echo "$expected") <(echo "$packaged") || true)"
# Built hardened (lintian checks the checked libc calls): bound at start-up,
# position-independent, stack-protected.
for program in bin/nuvel "$private_dir/nuvel-https-get"; do
    dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/$program" >"$scratch/program"
    # Read whole first: grep -q stopping early would fail the pipeline (pipefail).
    dynamic=$(readelf -d "$scratch/program")
    grep -q 'FLAGS_1.*NOW.*PIE' <<<"$dynamic" || fail "$program is not PIE with BIND_NOW"
    segments=$(readelf -lW "$scratch/program")
    grep -q GNU_RELRO <<<"$segments" || fail "$program has no RELRO"
    symbols=$(readelf -sW --dyn-syms "$scratch/program")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
done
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
