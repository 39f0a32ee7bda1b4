# Sourced by the bench scripts. launched_before CONFIG_DIR writes the settings of a Nuvel
# that has run before into CONFIG_DIR: a first launch's note would open its window and
# weigh in the figures. Further settings can be appended to the file it names.
launched_before() {
    mkdir -p "$1/nuvel"
    printf '[General]\nnuvel.welcomed=true\n' >"$1/nuvel/nuvel.conf"
}
