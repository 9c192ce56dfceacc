# Hardening for ELF programs built with GCC or Clang: what Debian 12's dpkg-buildflags gives with
# hardening=+all (-fstack-protector-strong -Wformat -Werror=format-security, -D_FORTIFY_SOURCE=2,
# -Wl,-z,relro -Wl,-z,now, and PIE, which its GCC builds unasked), plus -fstack-clash-protection,
# -fcf-protection (x86) and -Wl,-z,noexecstack. What the compiler already does, as its
# predefined macros show, it keeps doing: a stack protector, _FORTIFY_SOURCE, PIE or control-flow
# protection of its own is neither lowered nor given again.
#   szemelyi_szamok_harden(): puts the defaults that the toolchain takes in front of
#   CMAKE_CXX_FLAGS, CMAKE_CXX_FLAGS_<CONFIG> and CMAKE_EXE_LINKER_FLAGS, as variables of the
#   calling directory. Call it before the targets are made.
include(CheckCXXCompilerFlag)

# The macros that the compiler predefines with the flags given, one "#define NAME VALUE" a line,
# from the command that CMake gives AUTOMOC: the compiler, its first arguments and its target.
function(_szemelyi_szamok_predefined variable)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER_PREDEFINES_COMMAND} ${ARGN}
        OUTPUT_VARIABLE macros COMMAND_ERROR_IS_FATAL ANY)
    set(${variable} "${macros}" PARENT_SCOPE)
endfunction()

function(szemelyi_szamok_harden)
    if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        return()
    endif()
    separate_arguments(builder_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
    _szemelyi_szamok_predefined(macros ${builder_flags})
    # Each flag and the macro by which the compiler shows that it does so already ("-": none).
    # Each is checked with those before it: GCC refuses -Werror=format-security alone. PIE is
    # not CMake's CMAKE_POSITION_INDEPENDENT_CODE: that puts -fPIE and -pie among the target's
    # options, after the builder's -fno-pie and -no-pie, which then lose (measured with CMake
    # 3.25, GCC 12 and Clang 14: Hardening.CxxflagsAndLdflagsOfTheBuilderWin fails).
    set(candidates -fPIE __PIE__ -fstack-protector-strong "__SSP(_STRONG|_ALL|_EXPLICIT)?__"
        -fstack-clash-protection - -fcf-protection __CET__ -Wformat - -Werror=format-security -)
    set(CMAKE_REQUIRED_FLAGS "")
    while(candidates)
        list(POP_FRONT candidates flag macro)
        string(MAKE_C_IDENTIFIER "SZEMELYI_SZAMOK_TAKES${flag}" takes)
        if(NOT macros MATCHES "#define ${macro} ")
            check_cxx_compiler_flag(${flag} ${takes})
            if(${takes})
                string(APPEND CMAKE_REQUIRED_FLAGS " ${flag}")
            endif()
        endif()
    endwhile()
    # Given as they are: GNU ld and LLVM's lld take them, and check_linker_flag cannot tell
    # (GNU ld 2.40 takes -Wl,-z,bogus with a warning). What the linker did is read back from
    # the program by the Hardening.* tests.
    set(link "-pie -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack")

    # _FORTIFY_SOURCE works only in optimized code (glibc warns without optimization), and the
    # sanitizers check the same calls their own way. Each configuration (a multi-config
    # generator makes them all from one configure) is asked with its own flags, and fortified
    # where it optimizes and neither the compiler nor the builder defines _FORTIFY_SOURCE.
    set(fortify -D_FORTIFY_SOURCE=2)
    set(fortified none)
    foreach(configuration IN LISTS CMAKE_CONFIGURATION_TYPES CMAKE_BUILD_TYPE)
        string(TOUPPER "${configuration}" config)
        separate_arguments(config_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS_${config}}")
        _szemelyi_szamok_predefined(config_macros ${builder_flags} ${config_flags})
        if(NOT SZEMELYI_SZAMOK_SANITIZE AND config_macros MATCHES "#define __OPTIMIZE__ "
                AND NOT config_macros MATCHES "#define _FORTIFY_SOURCE ")
            set(CMAKE_CXX_FLAGS_${config} "${fortify} ${CMAKE_CXX_FLAGS_${config}}" PARENT_SCOPE)
            list(REMOVE_ITEM fortified none)
            list(APPEND fortified ${configuration})
        endif()
    endforeach()

    # CMake puts a target's options after every CMAKE_<LANG>_FLAGS* and CMAKE_EXE_LINKER_FLAGS*,
    # where a default would override what the builder set (CXXFLAGS, LDFLAGS, -D, a toolchain
    # file). So the defaults go in front of the builder's flags, in variables of this directory
    # that shadow the cache entries; the last of two contrary flags wins, the builder's.
    string(STRIP "${CMAKE_REQUIRED_FLAGS}" compile)
    set(CMAKE_CXX_FLAGS "${compile} ${CMAKE_CXX_FLAGS}" PARENT_SCOPE)
    set(CMAKE_EXE_LINKER_FLAGS "${link} ${CMAKE_EXE_LINKER_FLAGS}" PARENT_SCOPE)
    message(STATUS "Hardening: ${compile}; ${link}; ${fortify} in: ${fortified}")
endfunction()
