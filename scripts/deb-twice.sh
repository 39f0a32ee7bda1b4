#!/usr/bin/env bash
# Builds the Debian package twice from the tracked sources, in two folders of different
# names, with the same SOURCE_DATE_EPOCH (the changelog's date), and compares the
# packages byte for byte: a reproducible build gives the same bytes. Needs dpkg-dev and
# debhelper (scripts/deps.sh test). Prints each package's SHA-256.
#   scripts/deb-twice.sh [SCRATCH_DIR]
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
scratch=${1:-$(mktemp -d)}
epoch=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Timestamp)
for run in one two-longer-name; do
    tree=$scratch/$run/nuvel
    mkdir -p "$tree"
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done) |
        (cd "$source" && tar --null -T - -cf -) | tar -C "$tree" -xf -
    (cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" SOURCE_DATE_EPOCH=$epoch \
        dpkg-buildpackage -us -uc -b) >"$scratch/$run.log" 2>&1 ||
        { tail -n 40 "$scratch/$run.log" >&2; exit 1; }
done
status=0
for deb in "$scratch"/one/*.deb; do
    name=$(basename "$deb")
    sha256sum "$deb" "$scratch/two-longer-name/$name"
    cmp "$deb" "$scratch/two-longer-name/$name" || status=1
done
[ $status -eq 0 ] && echo "deb-twice: the two builds gave the same bytes" ||
    echo "deb-twice: the two builds differ" >&2
exit $status
