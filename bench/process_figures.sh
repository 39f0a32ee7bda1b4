# What a running process has cost so far, read from /proc; sourced by the bench scripts.
# measure needs $pid (the process) and $tmp (a scratch folder).

ticks=$(getconf CLK_TCK)
cpu_seconds() { # utime + stime of the whole process
    awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"
}
switches() { # "thread-name:id count" for every thread
    for task in /proc/"$1"/task/*; do
        # Named with the thread id too: several threads may share a name.
        printf '%s:%s %s\n' "$(tr ' ' '_' <"$task/comm")" "${task##*/}" \
            "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")"
    done | sort
}
# Prints, for `seconds` from now, the CPU seconds and the voluntary context switches per
# second (wake-ups) of each thread and in all, with `decimals` places (and the counts
# themselves when asked for more than two), then the peak resident memory so far.
# With $server_pid set (the display server), its CPU seconds over the same time too: what
# the process hands the server to do is part of its cost.
measure() { # label seconds [decimals]
    local label=$1 seconds=$2 decimals=${3:-2} cpu0 cpu1 server0 server1
    cpu0=$(cpu_seconds "$pid")
    [ -z "${server_pid:-}" ] || server0=$(cpu_seconds "$server_pid")
    switches "$pid" >"$tmp/before"
    sleep "$seconds"
    cpu1=$(cpu_seconds "$pid")
    [ -z "${server_pid:-}" ] || server1=$(cpu_seconds "$server_pid")
    switches "$pid" >"$tmp/after"
    printf '%s, %s s:\n' "$label" "$seconds"
    printf '  CPU seconds: %s\n' "$(awk -v a="$cpu0" -v b="$cpu1" 'BEGIN { printf "%.2f", b - a }')"
    [ -z "${server_pid:-}" ] ||
        printf '  display server CPU seconds: %s\n' \
            "$(awk -v a="$server0" -v b="$server1" 'BEGIN { printf "%.2f", b - a }')"
    join "$tmp/before" "$tmp/after" | awk -v s="$seconds" -v p="$decimals" '
        function line(name, n) {
            printf "  wake-ups/s %-24s %.*f", name, p, n / s
            printf (p > 2 ? " (%d)\n" : "\n"), n
        }
        { d = $3 - $2; total += d; line($1, d) }
        END { line("(all threads)", total) }'
    printf '  peak RSS: %s\n' "$(awk '/^VmHWM/ { print $2, $3 }' "/proc/$pid/status")"
}

# Starts a headless weston and the tests' stand-in StatusNotifierWatcher (from a test
# build in $here/build), adds their ids to the array `helpers` (weston first) and points
# the programs started after it at them. Needs $here and $tmp.
start_wayland_desktop() {
    mkdir -m 700 "$tmp/runtime"
    XDG_RUNTIME_DIR="$tmp/runtime" weston --backend=headless-backend.so --no-config \
        --socket=wayland-bench --idle-time=0 >/dev/null 2>&1 &
    helpers+=($!)
    # The watcher serves while its input stays open: this shell holds it.
    mkfifo "$tmp/hold"
    "$here/build/tests/stand_in_watcher" <"$tmp/hold" >/dev/null &
    helpers+=($!)
    exec 4>"$tmp/hold"
    export XDG_RUNTIME_DIR="$tmp/runtime" WAYLAND_DISPLAY=wayland-bench XDG_SESSION_TYPE=wayland \
        QT_QPA_PLATFORM=wayland
    unset DISPLAY
    sleep 1.5
}
