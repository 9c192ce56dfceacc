# Hardening, as Debian builds its programs (dpkg-buildflags with
# hardening=+all): a position-independent executable with a protected stack,
# fortified C library calls, relocations made read-only before main runs, and
# no executable stack. Applied to ELF builds with GCC or Clang, each flag only
# where the toolchain takes it. A flag that the user's or the distribution's
# own flags already set either way is left to them, since theirs come first on
# the command line and ours would otherwise override them.
#   szemelyi_szamok_harden(TARGET): adds the flags to TARGET's interface.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

function(szemelyi_szamok_harden target)
    if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        return()
    endif()

    check_pie_supported(LANGUAGES CXX)
    set_property(TARGET ${target} PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)

    # user pattern, flag, name of the cached check
    set(compile_flags
        "-f(no-)?stack-protector" -fstack-protector-strong STACK_PROTECTOR_STRONG
        "-f(no-)?stack-clash-protection" -fstack-clash-protection STACK_CLASH_PROTECTION
        "-f(no-)?cf-protection" -fcf-protection CF_PROTECTION)
    set(link_flags
        "-z,? ?(no)?relro" -Wl,-z,relro LINK_RELRO
        "-z,? ?(now|lazy)" -Wl,-z,now LINK_NOW
        "-z,? ?(no)?execstack" -Wl,-z,noexecstack LINK_NOEXECSTACK)

    set(user_flags "${CMAKE_CXX_FLAGS}")
    while(compile_flags)
        list(POP_FRONT compile_flags pattern flag check)
        if(NOT user_flags MATCHES "${pattern}")
            check_cxx_compiler_flag(${flag} SZEMELYI_SZAMOK_HAS_${check})
            if(SZEMELYI_SZAMOK_HAS_${check})
                target_compile_options(${target} INTERFACE ${flag})
            endif()
        endif()
    endwhile()

    # _FORTIFY_SOURCE works only in optimized code, and the sanitizers check
    # the same calls their own way.
    if(NOT user_flags MATCHES "_FORTIFY_SOURCE" AND NOT SZEMELYI_SZAMOK_SANITIZE)
        target_compile_definitions(${target} INTERFACE
            $<$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>:_FORTIFY_SOURCE=2>)
    endif()

    set(user_link_flags "${CMAKE_EXE_LINKER_FLAGS}")
    while(link_flags)
        list(POP_FRONT link_flags pattern flag check)
        if(NOT user_link_flags MATCHES "${pattern}")
            set(CMAKE_REQUIRED_LINK_OPTIONS ${flag})
            set(CMAKE_REQUIRED_QUIET ON)
            check_cxx_source_compiles("int main() { return 0; }" SZEMELYI_SZAMOK_HAS_${check})
            if(SZEMELYI_SZAMOK_HAS_${check})
                target_link_options(${target} INTERFACE ${flag})
            endif()
        endif()
    endwhile()
endfunction()
