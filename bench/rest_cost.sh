#!/usr/bin/env bash
# Nuvel at rest and at start, beside a Qt program that shows a tray item and nothing else
# (bench/minimal_tray), and a breath's memory on X11 and on Wayland. Prints medians of
# rounds that take the programs in turn (the order rotating each round):
#   - resident memory (VmRSS) and threads 8 s after the start, when the launch's update
#     check is over, with the ratio to the minimal tray program;
#   - start-up: exec until a window of the program is viewable on the X display (the
#     tray item embedded in the tray), with the ratio to the minimal tray program. One
#     start varies by a fifth or more from the next on a virtual machine, so start-up has
#     rounds of its own, quick ones (--start-rounds, 21 unless given), and shows the
#     quartiles beside the median, and the processor time the program had used by then
#     (steadier; it leaves out the time waiting on the bus, the X server and the tray);
#   - the peak resident memory (VmHWM) 8 s into a breath, on a private X desktop and on a
#     headless weston (its tray item shown to the tests' stand-in StatusNotifierWatcher),
#     with the ratio Wayland / X11.
# Give one or more Nuvel binaries as LABEL=PATH (e.g. before=/tmp/a/nuvel after=build-rel/nuvel):
# Release builds configured with -DNUVEL_UPDATE_HOST=127.0.0.1:47443, so that the launch
# check goes to the local server this script runs. The server shows a certificate nobody
# trusts, so every check makes a whole TLS handshake and fails, the same way in every build.
#   bench/rest_cost.sh [--rounds N] [--start-rounds N] [--bench-dir DIR] LABEL=NUVEL...
# DIR holds minimal_tray and tray_start (default build/bench); the stand-in watcher and the
# tests' bus configuration come from the test build in build/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/setup.sh
. "$here/bench/setup.sh"
rounds=7
start_rounds=21
bench_dir=$here/build/bench
part=
while [ $# -gt 0 ]; do
    case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --start-rounds) start_rounds=$2; shift 2 ;;
    --bench-dir) bench_dir=$2; shift 2 ;;
    --part) part=$2; results=$3; shift 3 ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || { sed -n '2,20p' "$0"; exit 2; }
port=47443

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit; if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
quartiles() { sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "%.0f-%.0f", v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)] }'; }
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
hwm_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }
threads() { ls "/proc/$1/task" | wc -l; }
stop() { kill "$1" 2>/dev/null || true; while kill -0 "$1" 2>/dev/null; do sleep 0.05; done; }

feed_server() { # a TLS server on 127.0.0.1:$port that logs each connection to $1
    python3 - "$1" "$here/tests/data/untrusted.pem" "$here/tests/data/untrusted.key" "$port" <<'PY' &
import http.server, socketserver, ssl, sys
log, cert, key, port = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
class Server(http.server.HTTPServer):
    def get_request(self):
        sock, address = self.socket.accept()
        with open(log, "a") as f:
            f.write("connection\n")
        return context.wrap_socket(sock, server_side=True), address
Server(("127.0.0.1", port), http.server.BaseHTTPRequestHandler).serve_forever()
PY
    server_pid=$!
    for _ in $(seq 100); do
        python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.1)" 2>/dev/null && break
        sleep 0.05
    done
}

# On a private X desktop: idle memory, start-up and a breath's peak, every program in turn.
x11_part() {
    local programs=("minimal=$bench_dir/minimal_tray" "$@") n=$(( $# + 1 ))
    for round in $(seq "$rounds"); do
        for i in $(seq 0 $(( n - 1 ))); do
            local entry=${programs[$(( (i + round) % n ))]}
            local label=${entry%%=*} program=${entry#*=}
            export XDG_CONFIG_HOME; XDG_CONFIG_HOME=$(mktemp -d)
            launched_before "$XDG_CONFIG_HOME"
            : >"$results/connections"
            read -r ms pid _ < <("$bench_dir/tray_start" "$program")
            [ "$ms" != timeout ] || { echo "$label: no tray item" >&2; stop "$pid"; exit 1; }
            sleep 8
            echo "$label $ms $(rss_kb "$pid") $(threads "$pid") $(wc -l <"$results/connections")" \
                >>"$results/idle"
            if [ "$label" != minimal ]; then
                "$program" --breathe
                sleep 8
                echo "$label x11 $(hwm_kb "$pid")" >>"$results/breath"
            fi
            stop "$pid"
            rm -rf "$XDG_CONFIG_HOME"
        done
    done
}

# On the same desktop: start-up alone, every program in turn, each ended before the next
# starts (and a second later, so that its exit is over).
start_part() {
    local programs=("minimal=$bench_dir/minimal_tray" "$@") n=$(( $# + 1 ))
    for round in $(seq "$start_rounds"); do
        for i in $(seq 0 $(( n - 1 ))); do
            local entry=${programs[$(( (i + round) % n ))]}
            local label=${entry%%=*} program=${entry#*=}
            export XDG_CONFIG_HOME; XDG_CONFIG_HOME=$(mktemp -d)
            launched_before "$XDG_CONFIG_HOME"
            read -r ms pid cpu < <("$bench_dir/tray_start" "$program")
            [ "$ms" != timeout ] || { echo "$label: no tray item" >&2; stop "$pid"; exit 1; }
            echo "$label $ms $cpu" >>"$results/start"
            stop "$pid"
            rm -rf "$XDG_CONFIG_HOME"
            sleep 1
        done
    done
}

# On a headless weston: a breath's peak.
wayland_part() {
    tmp=$(mktemp -d)
    mkdir -m 700 "$tmp/runtime"
    XDG_RUNTIME_DIR="$tmp/runtime" weston --backend=headless-backend.so --no-config \
        --socket=wayland-rest --idle-time=0 >/dev/null 2>&1 &
    weston=$!
    mkfifo "$tmp/hold"
    "$here/build/tests/stand_in_watcher" <"$tmp/hold" >/dev/null &
    watcher=$!
    exec 4>"$tmp/hold"
    trap 'kill $weston $watcher $server_pid 2>/dev/null || true; rm -rf "$tmp"' EXIT
    export XDG_RUNTIME_DIR="$tmp/runtime" WAYLAND_DISPLAY=wayland-rest XDG_SESSION_TYPE=wayland \
        QT_QPA_PLATFORM=wayland
    unset DISPLAY
    for _ in $(seq 100); do [ -S "$tmp/runtime/wayland-rest" ] && break; sleep 0.05; done
    for round in $(seq "$rounds"); do
        for entry in "$@"; do
            local label=${entry%%=*} program=${entry#*=}
            export XDG_CONFIG_HOME; XDG_CONFIG_HOME=$(mktemp -d)
            launched_before "$XDG_CONFIG_HOME"
            "$program" 2>"$results/$label.wayland.log" &
            local pid=$!
            sleep 3
            "$program" --breathe
            sleep 8
            echo "$label wayland $(hwm_kb "$pid")" >>"$results/breath"
            stop "$pid"
            rm -rf "$XDG_CONFIG_HOME"
        done
    done
}

case $part in
x11) feed_server "$results/connections"; trap 'kill $server_pid 2>/dev/null || true' EXIT
     x11_part "$@"; start_part "$@"; exit 0 ;;
wayland) feed_server "$results/connections"; wayland_part "$@"; exit 0 ;;
esac

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
# The tests' private bus: only the services the tests allow, no desktop portal (both
# programs then read no colour scheme and find no StatusNotifierWatcher on X11).
bus=(dbus-run-session --config-file="$here/build/tests/bus/session.conf" --)
"${bus[@]}" "$here/scripts/with-desktop.sh" "$0" --rounds "$rounds" \
    --start-rounds "$start_rounds" --bench-dir "$bench_dir" --part x11 "$results" "$@" \
    2>"$results/x11.log" ||
    { cat "$results/x11.log" >&2; exit 1; }
"${bus[@]}" "$0" --rounds "$rounds" --bench-dir "$bench_dir" --part wayland "$results" "$@" \
    2>"$results/wayland.log" || { cat "$results/wayland.log" >&2; exit 1; }

echo "load: $(uptime)"
echo "rounds: $rounds (medians); start-up: $start_rounds rounds (median, and quartiles)"
labels=(minimal)
for entry in "$@"; do labels+=("${entry%%=*}"); done
minimal_rss=$(awk '$1 == "minimal" { print $3 }' "$results/idle" | median)
minimal_ms=$(awk '$1 == "minimal" { print $2 }' "$results/start" | median)
minimal_cpu=$(awk '$1 == "minimal" { print $3 }' "$results/start" | median)
printf '%-10s %12s %8s %8s %10s %9s %8s %8s %8s %12s %12s %8s\n' program "idle RSS kB" ratio \
    threads "start ms" quartiles ratio "CPU ms" ratio "breath X11" "Wayland" "W/X11"
for label in "${labels[@]}"; do
    rss=$(awk -v l="$label" '$1 == l { print $3 }' "$results/idle" | median)
    ms=$(awk -v l="$label" '$1 == l { print $2 }' "$results/start" | median)
    spread=$(awk -v l="$label" '$1 == l { print $2 }' "$results/start" | quartiles)
    cpu=$(awk -v l="$label" '$1 == l { print $3 }' "$results/start" | median)
    threads=$(awk -v l="$label" '$1 == l { print $4 }' "$results/idle" | median)
    x11=$(awk -v l="$label" '$1 == l && $2 == "x11" { print $3 }' "$results/breath" | median)
    wl=$(awk -v l="$label" '$1 == l && $2 == "wayland" { print $3 }' "$results/breath" | median)
    awk -v l="$label" -v r="$rss" -v mr="$minimal_rss" -v t="$threads" -v ms="$ms" \
        -v mms="$minimal_ms" -v q="$spread" -v c="$cpu" -v mc="$minimal_cpu" -v x="$x11" \
        -v w="$wl" 'BEGIN {
        printf "%-10s %12d %8.3f %8d %10.1f %9s %8.3f %8.1f %8.3f", l, r, r / mr, t, ms, q,
            ms / mms, c, c / mc
        if (x != "") printf " %12d %12d %8.3f", x, w, w / x
        printf "\n" }'
done
echo "launch checks that reached the local server, per run:" \
    "$(awk '$1 != "minimal" { print $1 ":" $5 }' "$results/idle" | sort | uniq -c | tr -s ' ' | tr '\n' ' ')"
for log in "$results"/*.wayland.log; do
    [ -s "$log" ] && { echo "said on Wayland ($(basename "$log" .wayland.log)):"; sort -u "$log" | head -5; }
done
exit 0
