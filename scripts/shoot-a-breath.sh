# Sourced by the tray screenshot scripts: starts Nuvel (its pid in nuvel_pid), runs one
# real breath and calls the caller's `shoot STATE` at idle, inhale, exhale and done.
#   shoot_a_breath NUVEL CONFIG_HOME SCALE DONE_AT
# DONE_AT is the second after the breath began at which the finished state is shot: the
# minute is six cycles of ten seconds, then shows as done for 1.2 s.
shoot_a_breath() {
    local nuvel=$1 config=$2 scale=$3 done_at=$4 start
    # A Nuvel that has run before: the first launch's note would open the tray window.
    mkdir -p "$config/nuvel"
    grep -qs '^nuvel.welcomed=' "$config/nuvel/nuvel.conf" || {
        [ -s "$config/nuvel/nuvel.conf" ] || printf '[General]\n' >"$config/nuvel/nuvel.conf"
        printf 'nuvel.welcomed=true\n' >>"$config/nuvel/nuvel.conf"
    }
    XDG_CONFIG_HOME=$config QT_SCALE_FACTOR=$scale LANG=en_US.UTF-8 "$nuvel" 2>/dev/null &
    nuvel_pid=$!
    sleep 3
    shoot idle
    XDG_CONFIG_HOME=$config QT_SCALE_FACTOR=$scale "$nuvel" --breathe
    start=$(date +%s.%N)
    at() { # seconds since the breath began
        sleep "$(awk -v t="$1" -v s="$start" -v n="$(date +%s.%N)" \
            'BEGIN { d = t - (n - s); print (d > 0 ? d : 0) }')"
    }
    at 2
    shoot inhale
    at 7
    shoot exhale
    at "$done_at"
    shoot "done"
}
