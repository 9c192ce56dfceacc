# Hardening for ELF programs built with GCC or Clang, given as defaults that
# the builder's own flags override and that leave the compiler's own defaults
# as they are.
#
# Debian 12's dpkg-buildflags gives, with hardening=+all:
#   -fstack-protector-strong -Wformat -Werror=format-security (CXXFLAGS),
#   -D_FORTIFY_SOURCE=2 (CPPFLAGS), -Wl,-z,relro -Wl,-z,now (LDFLAGS; -z now
#   is what +all adds to its defaults), and PIE, which Debian's GCC builds
#   without being asked (so dpkg-buildflags gives no flag for it).
# The project gives the same, -pie and, where the compiler does not build
# PIE by default, -fPIE included, and adds on top:
#   -fstack-clash-protection;
#   -fcf-protection, where the target has it (x86): the objects then carry a
#   note that their branch targets are marked and that they work with a
#   shadow stack, but the linker keeps such a note only where every object
#   of the link has it, and Debian 12's start files (Scrt1.o, crti.o,
#   crtn.o) have none, so the program linked there carries none;
#   -Wl,-z,noexecstack: the stack stays not executable even if an object
#   lacked the note that says it needs none (GCC and Clang write that note).
#
# Each default is added only where the toolchain takes it, and only where the
# compiler does not already do it: the compiler, run with the builder's
# flags, is asked for its predefined macros (__SSP__, __SSP_STRONG__,
# __SSP_ALL__, __SSP_EXPLICIT__, __PIE__, __CET__, _FORTIFY_SOURCE), so that a
# compiler that protects every function, or defines _FORTIFY_SOURCE=3, keeps
# doing so. A link flag counts only where the linker really applied it, read
# back from a probe program with readelf: GNU ld and lld take any -z keyword
# with just a warning.
#
#   szemelyi_szamok_harden(): puts the defaults in front of CMAKE_CXX_FLAGS,
#   CMAKE_CXX_FLAGS_<CONFIG> (_FORTIFY_SOURCE, in optimized configurations)
#   and CMAKE_EXE_LINKER_FLAGS, as variables of the calling directory. Call it
#   before the targets are made.

include(CheckCXXCompilerFlag)

# The compiler as the build runs it, with the target and system root that a
# toolchain file may give.
macro(_szemelyi_szamok_compiler_command variable)
    separate_arguments(${variable} UNIX_COMMAND "${CMAKE_CXX_COMPILER_ARG1}")
    list(PREPEND ${variable} "${CMAKE_CXX_COMPILER}")
    if(CMAKE_CXX_COMPILER_TARGET AND CMAKE_CXX_COMPILE_OPTIONS_TARGET)
        list(APPEND ${variable} "${CMAKE_CXX_COMPILE_OPTIONS_TARGET}${CMAKE_CXX_COMPILER_TARGET}")
    endif()
    if(CMAKE_CXX_COMPILER_EXTERNAL_TOOLCHAIN AND CMAKE_CXX_COMPILE_OPTIONS_EXTERNAL_TOOLCHAIN)
        list(APPEND ${variable}
            "${CMAKE_CXX_COMPILE_OPTIONS_EXTERNAL_TOOLCHAIN}${CMAKE_CXX_COMPILER_EXTERNAL_TOOLCHAIN}")
    endif()
    if(CMAKE_SYSROOT AND CMAKE_CXX_COMPILE_OPTIONS_SYSROOT)
        list(APPEND ${variable} "${CMAKE_CXX_COMPILE_OPTIONS_SYSROOT}${CMAKE_SYSROOT}")
    endif()
endmacro()

# _szemelyi_szamok_predefined(VARIABLE FLAG...): the macros that the compiler
# predefines with FLAG..., one "#define NAME VALUE" line each.
function(_szemelyi_szamok_predefined variable)
    _szemelyi_szamok_compiler_command(command)
    set(source "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/szemelyi_szamok_hardening/empty.cpp")
    file(WRITE "${source}" "")
    execute_process(COMMAND ${command} ${ARGN} -dM -E "${source}"
        OUTPUT_VARIABLE macros ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        string(REPLACE ";" " " flags "${ARGN}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} cannot preprocess with ${flags}:\n${errors}")
    endif()
    set(${variable} "${macros}" PARENT_SCOPE)
endfunction()

function(szemelyi_szamok_harden)
    if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        return()
    endif()
    separate_arguments(builder_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
    _szemelyi_szamok_predefined(macros ${builder_flags})

    # The compile defaults: flags, the name of the cached check that the
    # compiler takes them, and the macro by which it shows that it already
    # does the same ("-" where it shows none; a second -fstack-clash-protection
    # changes nothing).
    set(candidates
        -fPIE PIE "__PIE__"
        -fstack-protector-strong STACK_PROTECTOR_STRONG "__SSP(_STRONG|_ALL|_EXPLICIT)?__"
        -fstack-clash-protection STACK_CLASH_PROTECTION "-"
        -fcf-protection CF_PROTECTION "__CET__"
        -Wformat FORMAT_WARNINGS "-"
        -Werror=format-security FORMAT_SECURITY_ERRORS "-")
    set(compile_defaults "")
    while(candidates)
        list(POP_FRONT candidates flag check macro)
        if(NOT macro STREQUAL "-" AND macros MATCHES "#define ${macro} ")
            continue()
        endif()
        # Each is checked with those before it: GCC refuses
        # -Werror=format-security without -Wformat.
        list(JOIN compile_defaults " " CMAKE_REQUIRED_FLAGS)
        set(CMAKE_REQUIRED_QUIET ON)
        check_cxx_compiler_flag(${flag} SZEMELYI_SZAMOK_TAKES_${check})
        if(SZEMELYI_SZAMOK_TAKES_${check})
            list(APPEND compile_defaults ${flag})
        endif()
    endwhile()

    # _FORTIFY_SOURCE works only in optimized code (glibc warns without
    # optimization, and -Werror fails the build), and the sanitizers check the
    # same calls their own way. A multi-config generator builds every
    # configuration from one configure, so each gets its own answer, from the
    # compiler run with CMAKE_CXX_FLAGS and the configuration's flags: where
    # it optimizes, and neither it nor the builder defines _FORTIFY_SOURCE
    # (a second definition would be a redefinition), nor the builder undoes
    # a definition put in front of all their flags (-U_FORTIFY_SOURCE),
    # -D_FORTIFY_SOURCE=2 goes in front of CMAKE_CXX_FLAGS_<CONFIG>.
    get_property(is_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(is_multi_config)
        set(configurations ${CMAKE_CONFIGURATION_TYPES})
    else()
        set(configurations ${CMAKE_BUILD_TYPE})
    endif()
    set(fortified "")
    foreach(configuration IN LISTS configurations)
        string(TOUPPER "${configuration}" config)
        separate_arguments(config_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS_${config}}")
        _szemelyi_szamok_predefined(config_macros ${builder_flags} ${config_flags})
        if(SZEMELYI_SZAMOK_SANITIZE
                OR NOT config_macros MATCHES "#define __OPTIMIZE__ "
                OR config_macros MATCHES "#define _FORTIFY_SOURCE ")
            continue()
        endif()
        _szemelyi_szamok_predefined(config_macros -D_FORTIFY_SOURCE=2 ${builder_flags} ${config_flags})
        if(config_macros MATCHES "#define _FORTIFY_SOURCE 2\n")
            set(CMAKE_CXX_FLAGS_${config} "-D_FORTIFY_SOURCE=2 ${CMAKE_CXX_FLAGS_${config}}"
                PARENT_SCOPE)
            list(APPEND fortified ${configuration})
        endif()
    endforeach()

    # The link defaults: flag, the flag that undoes it, what readelf reads
    # back, and what it shows when the flag was applied. Each is linked after
    # its opposite, so that the probe shows the flag's own effect, not the
    # linker's default.
    set(candidates
        -pie -no-pie -h "Type:[ \t]+DYN"
        -Wl,-z,relro -Wl,-z,norelro -l "GNU_RELRO"
        -Wl,-z,now -Wl,-z,lazy -d "BIND_NOW|FLAGS_1\\)[^\n]* NOW"
        -Wl,-z,noexecstack -Wl,-z,execstack -l "GNU_STACK([ \t]+0x[0-9a-f]+)+[ \t]+RW[ \t]")
    set(link_defaults "")
    if(NOT CMAKE_READELF)
        message(STATUS "Hardening: no readelf to check the link flags with, so none is added")
        set(candidates "")
    endif()
    _szemelyi_szamok_compiler_command(compiler)
    separate_arguments(builder_link_flags UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS}")
    set(probe "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/szemelyi_szamok_hardening/probe")
    file(WRITE "${probe}.cpp" "int main() { return 0; }\n")
    while(candidates)
        list(POP_FRONT candidates flag opposite option applied)
        file(REMOVE "${probe}")
        execute_process(
            COMMAND ${compiler} ${compile_defaults} ${builder_flags} ${builder_link_flags}
                    ${opposite} ${flag} "${probe}.cpp" -o "${probe}"
            OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
        if(status EQUAL 0)
            execute_process(COMMAND "${CMAKE_READELF}" ${option} -W "${probe}"
                OUTPUT_VARIABLE headers ERROR_QUIET RESULT_VARIABLE status)
            if(status EQUAL 0 AND headers MATCHES "${applied}")
                list(APPEND link_defaults ${flag})
            endif()
        endif()
    endwhile()

    # CMake puts a target's compile and link options after every
    # CMAKE_<LANG>_FLAGS* and CMAKE_EXE_LINKER_FLAGS*, where a default would
    # override whatever the builder set: CXXFLAGS and LDFLAGS, which become
    # these variables' cache entries, -D on the command line, or a toolchain
    # file. So the defaults go in front of the builder's flags instead, in
    # variables of this directory that shadow the cache entries and that every
    # target below it inherits; the compiler and the linker take the last of
    # two contrary flags, which is then the builder's.
    list(JOIN compile_defaults " " compile_defaults)
    list(JOIN link_defaults " " link_defaults)
    string(STRIP "${compile_defaults} ${CMAKE_CXX_FLAGS}" flags)
    set(CMAKE_CXX_FLAGS "${flags}" PARENT_SCOPE)
    string(STRIP "${link_defaults} ${CMAKE_EXE_LINKER_FLAGS}" flags)
    set(CMAKE_EXE_LINKER_FLAGS "${flags}" PARENT_SCOPE)
    # For the check that every compile carries them.
    set(SZEMELYI_SZAMOK_HARDENING_COMPILE_FLAGS "${compile_defaults}" PARENT_SCOPE)

    if(NOT fortified)
        set(fortified "none")
    endif()
    message(STATUS "Hardening: ${compile_defaults}; ${link_defaults}; "
        "-D_FORTIFY_SOURCE=2 in: ${fortified}")
endfunction()
