# Sourced by the bench scripts, after they set `here` (the source tree).

# Writes the settings of a Nuvel that has run before into CONFIG_DIR: a first launch's
# note would open its window and weigh in the figures. Further settings can be appended
# to the file it names.
launched_before() {
    mkdir -p "$1/nuvel"
    printf '[General]\nnuvel.welcomed=true\n' >"$1/nuvel/nuvel.conf"
}

# run_inside NAME WAYLAND SCRIPT ARGS...: runs SCRIPT again with ARGS on the tests'
# private bus (from a test build in build/: only what the tests allow, so no desktop
# portal or other service of the machine is started behind our back), and unless WAYLAND
# is set on an X desktop of its own. In that run the variable NAME is set, and it returns.
run_inside() {
    local name=$1 wayland=$2
    shift 2
    [ -z "${!name:-}" ] || return 0
    export "$name=1"
    local bus=(dbus-run-session --config-file="$here/build/tests/bus/session.conf" --)
    if [ -n "$wayland" ]; then
        exec "${bus[@]}" "$@"
    fi
    exec "${bus[@]}" "$here/scripts/with-desktop.sh" "$@"
}
