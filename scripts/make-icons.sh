#!/usr/bin/env bash
# Renders the scalable icon as the PNG sizes desktops look up in the hicolor theme, into
# data/icons/hicolor/SIZExSIZE/apps/. The PNGs are committed; run this after changing
# data/icons/org.nuvel.Nuvel.svg. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 22 24 32 48 64 128 256 512; do
    dir=data/icons/hicolor/${size}x${size}/apps
    mkdir -p "$dir"
    rsvg-convert -w "$size" -h "$size" -o "$dir/org.nuvel.Nuvel.png" data/icons/org.nuvel.Nuvel.svg
done
