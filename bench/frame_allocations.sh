#!/usr/bin/env bash
# How many heap allocations a frame costs: starts each Nuvel on a private X desktop, runs a
# breath, and counts per thread the calls to malloc, calloc and realloc (uprobes on the C
# library) and the frames shown, then prints each thread's allocation calls per frame.
# It counts twice in the same breath: in steady state, 5 s inside the first exhale (4.5 to
# 9.5 s after the breath began), and over 10 s that take in two changes of phase (10.2 to
# 20.2 s). A frame is a call to QBackingStore::beginPaint (a frame Qt paints) or, in
# builds that have it, to the X11 WindowPixels' show() (a frame Nuvel puts straight on
# the window). With --wayland each Nuvel runs
# natively on a headless weston instead (with the tests' stand-in watcher, from a test
# build in build/). Needs root and linux-perf (perf probe); the probes are added for the
# run and removed after it.
#   bench/frame_allocations.sh [--wayland] [--scale N] LABEL=NUVEL...
#   (e.g. before=/tmp/a/nuvel after=build-rel/nuvel)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/setup.sh
. "$here/bench/setup.sh"
scale=1
wayland=
while [ $# -gt 0 ]; do
    case $1 in
    --wayland) wayland=1; shift ;;
    --scale) scale=$2; shift 2 ;;
    --inside) shift; inside=1; break ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || { sed -n '2,15p' "$0"; exit 2; }
events=nuvel_alloc:malloc,nuvel_alloc:calloc,nuvel_alloc:realloc,nuvel_alloc:beginpaint

if [ -n "${inside:-}" ]; then
    label=$1 nuvel=$2
    [ "${3:-}" = direct ] && events+=,nuvel_alloc:directshow
    tmp=$(mktemp -d)
    export XDG_CONFIG_HOME="$tmp/config"
    launched_before "$XDG_CONFIG_HOME"
    helpers=()
    if [ -n "$wayland" ]; then
        # shellcheck source=bench/process_figures.sh
        . "$here/bench/process_figures.sh"
        start_wayland_desktop
    fi
    QT_SCALE_FACTOR=$scale "$nuvel" 2>/dev/null &
    pid=$!
    trap 'kill $pid ${helpers[*]} 2>/dev/null || true; rm -rf "$tmp"' EXIT
    sleep 3
    "$nuvel" --breathe
    began=$(date +%s.%N)
    # Waits until $1 seconds after the breath began, then counts for $2 seconds.
    count() {
        sleep "$(awk -v t="$1" -v s="$began" -v n="$(date +%s.%N)" \
            'BEGIN { d = t - (n - s); print (d > 0 ? d : 0) }')"
        perf stat --per-thread -x, -e "$events" -p "$pid" -o "$tmp/counts" -- sleep "$2"
        # Lines: thread,count,unit,event,...
        awk -F, -v title="$label, $3" -v seconds="$2" '
            /^#/ || NF < 4 { next }
            { n = $2 + 0; thread = $1; sub(/-[0-9]+$/, "", thread) }
            $4 ~ /beginpaint|directshow/ { frames += n; next }
            { calls[thread] += n; if (!(thread in seen)) { seen[thread] = 1; order[++k] = thread } }
            END {
                printf "%s: %d frames in %s s\n", title, frames, seconds
                for (i = 1; i <= k; i++)
                    printf "  %-18s %7d allocation calls, %6.1f per frame\n", order[i],
                           calls[order[i]], frames ? calls[order[i]] / frames : 0
            }' "$tmp/counts"
    }
    count 4.5 5 "steady (inside an exhale)"
    count 10.2 10 "with two phase changes"
    exit 0
fi

[ "$(id -u)" -eq 0 ] || { echo "frame_allocations.sh: perf probe needs root" >&2; exit 2; }
libc=$(ldconfig -p | awk '/libc\.so\.6 .*x86-64/ { print $NF; exit }')
qtgui=$(readlink -f "$(ldconfig -p | awk '/libQt6Gui\.so\.6 .*x86-64/ { print $NF; exit }')")
# beginPaint by its address: perf cannot name a C++ symbol that carries a version.
begin=$(nm -D "$qtgui" | awk '/ T _ZN13QBackingStore10beginPaintERK7QRegion@/ { print "0x" $1 }')
# A group of their own, so probes that others set are left alone.
remove_probes() { perf probe -q -d 'nuvel_alloc:*' 2>/dev/null || true; }
remove_probes
trap remove_probes EXIT
for function in malloc calloc realloc; do
    perf probe -q -x "$libc" -a "nuvel_alloc:$function=$function"
done
perf probe -q -x "$qtgui" -a "nuvel_alloc:beginpaint=$begin"

desktop=("$here/scripts/with-desktop.sh")
[ -z "$wayland" ] || desktop=()
for program in "$@"; do
    nuvel=$(readlink -f "${program#*=}")
    show=$(nm "$nuvel" 2>/dev/null | awk '/ T _ZN8platform(12|3x1115X11)WindowPixels4show/ { print "0x" $1 }')
    [ -z "$show" ] || perf probe -q -x "$nuvel" -a "nuvel_alloc:directshow=$show"
    dbus-run-session --config-file="$here/build/tests/bus/session.conf" -- \
        "${desktop[@]}" "$0" ${wayland:+--wayland} --scale "$scale" --inside "${program%%=*}" \
        "$nuvel" ${show:+direct} 2>/dev/null
    [ -z "$show" ] || perf probe -q -d nuvel_alloc:directshow
done
