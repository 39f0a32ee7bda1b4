# Hardened code generation for the optimised builds (Release, RelWithDebInfo, MinSizeRel):
# stack protector, checked libc calls, stack clash and control-flow protection, a
# position-independent program and a read-only relocation table bound at start-up. These
# are the flags Debian's dpkg-buildflags gives with hardening=+all, so a plain build is
# hardened like the package. A Debian package build (CMAKE_BUILD_TYPE None) takes its flags
# from dpkg-buildflags instead, and the sanitizer builds keep theirs: the checked libc calls
# would bypass AddressSanitizer's interceptors.
include_guard(GLOBAL)

set(NUVEL_OPTIMISED_CONFIG "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT NUVEL_SANITIZE AND NOT NUVEL_FUZZ)
    # _FORTIFY_SOURCE only works with optimisation; undefined first, as some toolchains
    # predefine it at another level.
    add_compile_options(
        "$<${NUVEL_OPTIMISED_CONFIG}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
        "$<${NUVEL_OPTIMISED_CONFIG}:-fstack-protector-strong;-fstack-clash-protection>")
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
        add_compile_options("$<${NUVEL_OPTIMISED_CONFIG}:-fcf-protection>")
    endif()
    add_link_options("$<${NUVEL_OPTIMISED_CONFIG}:LINKER:-z,relro,-z,now>")
    # Qt is built to be linked from position-independent code (-fPIC, which its targets
    # add); the programs are linked as PIE.
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
endif()
