# The hardening of an ELF program built with GCC or Clang
# (cmake/modules/hardening.cmake), read back from what the build made: each
# check fails when its feature is missing. CHECK chooses the check:
#   pie, relro, bind-now, no-exec-stack, stack-protector: PROGRAM has it
#       (READELF);
#   stack-protector-level: OBJECTS, the program's objects, protect as many
#       functions as those of the same build asking for the compiler's own
#       stack protector level, or for -fstack-protector-strong where the
#       compiler has none, plainly, last on the command line (OBJDUMP, and a
#       build of the program alone, see below, with the build's STANDARD,
#       CXX_FLAGS, CXX_FLAGS_<CONFIG>, LINKER_FLAGS and LINKER_FLAGS_<CONFIG>);
#   fortify: PROBE, the object of hardening_probe.cpp, calls the checking
#       forms of the C library's functions at the compiler's own
#       _FORTIFY_SOURCE level, or at 2 where the compiler defines none, and
#       not at all where OPTIMIZED is false or SANITIZED is true; where the
#       compiler defines a level and COMPILE_COMMANDS (compile_commands.json)
#       is given, no compile command defines it again (READELF, COMPILER);
#   stack-clash: PROBE's large frame probes its pages (x86, OBJDUMP);
#   cf-protection: OBJECTS, the program's objects, mark their indirect branch
#       targets and use a shadow stack (x86, READELF);
#   hardening-check: Debian's hardening-check finds it all in PROGRAM;
#   release-flags, environment-flags, xlinker-flags: the builder's flags win
#       over the hardening, where they turn a feature off or set a
#       _FORTIFY_SOURCE level;
#   bare-toolchain: a compiler that builds no PIE unasked and refuses
#       -fcf-protection (as GCC for ARM does), with a linker that, unlike
#       Debian's, makes neither RELRO nor a non-executable stack unasked, gets
#       every other feature, and builds;
#   strip: a stripped install removes the .comment section and keeps the
#       build ID (BUILD_DIR, CONFIG).
# The checks that build the program alone take SOURCE_DIR, GENERATOR,
# MULTI_CONFIG (whether it is a multi-config one), MAKE_PROGRAM, COMPILER
# and CONFIG, and configure it in a scratch folder with BUILD_TESTING=OFF,
# without the environment's CXXFLAGS and LDFLAGS.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

# elf_has(VARIABLE FEATURE PROGRAM): whether PROGRAM has FEATURE: pie,
# relro, bind-now, no-exec-stack or stack-protector.
function(elf_has variable feature program)
    if(feature STREQUAL "pie")
        # A shared library is of type DYN too, but has no interpreter.
        capture(headers COMMAND "${READELF}" -h -l -W "${program}")
        set(pattern "Type:[ \t]+DYN.*\n[ \t]+INTERP[ \t]")
    elseif(feature STREQUAL "relro")
        capture(headers COMMAND "${READELF}" -l -W "${program}")
        set(pattern "\n[ \t]+GNU_RELRO[ \t]")
    elseif(feature STREQUAL "bind-now")
        capture(headers COMMAND "${READELF}" -d -W "${program}")
        set(pattern "\\(BIND_NOW\\)|\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*[ \t]NOW")
    elseif(feature STREQUAL "no-exec-stack")
        capture(headers COMMAND "${READELF}" -l -W "${program}")
        set(pattern "\n[ \t]+GNU_STACK([ \t]+0x[0-9a-f]+)+[ \t]+RW[ \t]")
    elseif(feature STREQUAL "stack-protector")
        # A protected function calls __stack_chk_fail when its canary is
        # overwritten.
        capture(headers COMMAND "${READELF}" --dyn-syms -W "${program}")
        set(pattern "[ \t]UND[ \t]+__stack_chk_fail(@|[ \t]|\n)")
    else()
        message(FATAL_ERROR "no feature named ${feature}")
    endif()
    if(headers MATCHES "${pattern}")
        set(${variable} TRUE PARENT_SCOPE)
    else()
        set(${variable} FALSE PARENT_SCOPE)
    endif()
endfunction()

# expect_features(PROGRAM FEATURE...): PROGRAM has exactly these of the
# features that elf_has knows.
function(expect_features program)
    foreach(feature IN ITEMS pie relro bind-now no-exec-stack stack-protector)
        elf_has(has ${feature} "${program}")
        if(feature IN_LIST ARGN AND NOT has)
            message(FATAL_ERROR "${program} lacks ${feature}")
        elseif(NOT feature IN_LIST ARGN AND has)
            message(FATAL_ERROR "${program} has ${feature}, which the builder's flags turn off")
        endif()
    endforeach()
endfunction()

# protected_functions(VARIABLE OBJECT...): how many functions of OBJECT...
# call __stack_chk_fail, which each function with a canary calls when it
# finds it overwritten; read from the relocations of the calls, which GNU
# and LLVM objdump both name in the same way.
function(protected_functions variable)
    set(count 0)
    foreach(object IN LISTS ARGN)
        capture(disassembly COMMAND "${OBJDUMP}" -d -r --no-show-raw-insn "${object}")
        string(REPLACE ";" "," disassembly "${disassembly}")
        string(REGEX MATCHALL "\n[0-9a-f]+ <[^>\n]+>:\n([^\n]+\n)*" functions "${disassembly}")
        foreach(function IN LISTS functions)
            if(function MATCHES "[ \t]__stack_chk_fail(_local)?([-+]0x[0-9a-f]+)?\n")
                math(EXPR count "${count} + 1")
            endif()
        endforeach()
    endforeach()
    set(${variable} ${count} PARENT_SCOPE)
endfunction()

# predefined(VARIABLE FLAG...): the macros that COMPILER predefines with
# FLAG..., one "#define NAME VALUE" line each.
function(predefined variable)
    scratch_directory(directory)
    file(WRITE "${directory}/empty.cpp" "")
    capture(macros COMMAND "${COMPILER}" ${ARGN} -dM -E "${directory}/empty.cpp")
    set(${variable} "${macros}" PARENT_SCOPE)
endfunction()

# build_alone(VARIABLE [ENVIRONMENT NAME=VALUE...] [ARGUMENTS CMAKE_ARGUMENT...]):
# configures and builds the program alone, in configuration CONFIG, in a
# scratch folder, and sets VARIABLE to the program's path and
# VARIABLE_objects to its objects.
function(build_alone variable)
    cmake_parse_arguments(PARSE_ARGV 1 "" "" "" "ENVIRONMENT;ARGUMENTS")
    scratch_directory(directory)
    set(build "${directory}/build")
    set(generator_arguments -G "${GENERATOR}")
    if(MAKE_PROGRAM)
        list(APPEND generator_arguments "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
    endif()
    if(MULTI_CONFIG)
        list(APPEND generator_arguments "-DCMAKE_CONFIGURATION_TYPES=${CONFIG}")
    else()
        list(APPEND generator_arguments "-DCMAKE_BUILD_TYPE=${CONFIG}")
    endif()
    run(COMMAND "${CMAKE_COMMAND}" -E env --unset=CXXFLAGS --unset=LDFLAGS ${_ENVIRONMENT}
        "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" ${generator_arguments}
        "-DCMAKE_CXX_COMPILER=${COMPILER}" -DBUILD_TESTING=OFF ${_ARGUMENTS})
    run(COMMAND "${CMAKE_COMMAND}" --build "${build}" --config "${CONFIG}")
    glob_escape(pattern "${build}/CMakeFiles/szemelyi_szamok.dir")
    file(GLOB_RECURSE objects "${pattern}/*.o")
    set(${variable}_objects "${objects}" PARENT_SCOPE)
    foreach(program IN ITEMS "${build}/${CONFIG}/szemelyi_szamok" "${build}/szemelyi_szamok")
        if(EXISTS "${program}")
            set(${variable} "${program}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "the build in ${build} made no szemelyi_szamok")
endfunction()

set(features pie relro bind-now no-exec-stack stack-protector)

if(CHECK IN_LIST features)
    elf_has(has ${CHECK} "${PROGRAM}")
    if(NOT has)
        message(FATAL_ERROR "${PROGRAM} lacks ${CHECK}")
    endif()

elseif(CHECK STREQUAL "stack-protector-level")
    predefined(macros)
    if(macros MATCHES "#define __SSP_ALL__ ")
        set(level -fstack-protector-all)
    elseif(macros MATCHES "#define __SSP_STRONG__ ")
        set(level -fstack-protector-strong)
    elseif(macros MATCHES "#define __SSP_EXPLICIT__ ")
        set(level -fstack-protector-explicit)
    elseif(macros MATCHES "#define __SSP__ ")
        set(level -fstack-protector)
    else()
        set(level -fstack-protector-strong)
    endif()
    # The builder's flags as the build has them, and the level last.
    string(TOUPPER "${CONFIG}" config)
    set(standard "")
    if(STANDARD)
        set(standard "-DCMAKE_CXX_STANDARD=${STANDARD}")
    endif()
    build_alone(reference ARGUMENTS ${standard}
        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_CXX_FLAGS_${config}=${CXX_FLAGS_${config}} ${level}"
        "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
        "-DCMAKE_EXE_LINKER_FLAGS_${config}=${LINKER_FLAGS_${config}}")
    protected_functions(wanted ${reference_objects})
    protected_functions(got ${OBJECTS})
    message("${got} functions protected; ${wanted} with ${level}")
    if(wanted EQUAL 0 AND NOT level STREQUAL "-fstack-protector-explicit")
        message(FATAL_ERROR "no function found protected with ${level}, so the count "
            "cannot tell one level from another")
    elseif(NOT got EQUAL wanted)
        message(FATAL_ERROR "the program's objects protect ${got} functions, and those of "
            "the same build with ${level} ${wanted}")
    endif()

elseif(CHECK STREQUAL "fortify")
    predefined(macros -O2)
    if(SANITIZED OR NOT OPTIMIZED)
        set(level 0)
    elseif(macros MATCHES "#define _FORTIFY_SOURCE ([0-9]+)")
        set(level ${CMAKE_MATCH_1})
        if(COMPILE_COMMANDS)
            file(READ "${COMPILE_COMMANDS}" commands)
            if(commands MATCHES "[^\n]*_FORTIFY_SOURCE[^\n]*")
                message(FATAL_ERROR "${COMPILER} defines _FORTIFY_SOURCE=${level} itself, "
                    "and a compile command defines it again:\n${CMAKE_MATCH_0}")
            endif()
        endif()
    else()
        set(level 2)
    endif()
    capture(symbols COMMAND "${READELF}" -s -W "${PROBE}")
    # call: the level from which it is checked
    foreach(call IN ITEMS memcpy:1 vfprintf:2 memset:3)
        string(REPLACE ":" ";" call "${call}")
        list(GET call 0 function)
        list(GET call 1 from)
        if(symbols MATCHES "[ \t]UND[ \t]+__${function}_chk\n")
            set(checked TRUE)
        else()
            set(checked FALSE)
        endif()
        if(level GREATER_EQUAL from AND NOT checked)
            message(FATAL_ERROR "${PROBE} calls ${function} unchecked, "
                "though it should be fortified at level ${level}")
        elseif(level LESS from AND checked)
            message(FATAL_ERROR "${PROBE} calls __${function}_chk, "
                "though it should be fortified at level ${level} only")
        endif()
    endforeach()
    message("fortified at level ${level}, as it should be")

elseif(CHECK STREQUAL "stack-clash")
    capture(disassembly COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${PROBE}")
    string(REPLACE ";" "," disassembly "${disassembly}")
    if(NOT disassembly MATCHES "\n[0-9a-f]+ <[^>\n]*use_large_frame[^>\n]*>:\n([^\n]+\n)*")
        message(FATAL_ERROR "${PROBE} has no function use_large_frame")
    endif()
    set(function "${CMAKE_MATCH_0}")
    # GCC probes with "or $0x0,(%rsp)", Clang with "mov $0x0,(%rsp)"; LLVM's
    # objdump writes them "$0, (%rsp)".
    if(NOT function MATCHES "(or|mov)[lq]?[ \t]+\\$0(x0)?,[ \t]*\\((%rsp|%esp)\\)")
        message(FATAL_ERROR "${PROBE}: use_large_frame grows its stack without touching "
            "each page:${function}")
    endif()

elseif(CHECK STREQUAL "cf-protection")
    foreach(object IN LISTS OBJECTS)
        capture(notes COMMAND "${READELF}" -n -W "${object}")
        if(NOT notes MATCHES "x86 feature: IBT, SHSTK")
            message(FATAL_ERROR "${object} does not mark its branch targets (IBT) "
                "and use a shadow stack (SHSTK)")
        endif()
    endforeach()

elseif(CHECK STREQUAL "hardening-check")
    # The cf-protection check looks at the program's own objects instead.
    check_hardened("${PROGRAM}")

elseif(CHECK STREQUAL "release-flags")
    string(TOUPPER "${CONFIG}" config)
    build_alone(program ARGUMENTS
        "-DCMAKE_CXX_FLAGS_${config}=-O3 -DNDEBUG -fno-stack-protector"
        "-DCMAKE_EXE_LINKER_FLAGS_${config}=-Wl,-z,lazy")
    expect_features("${program}" pie relro no-exec-stack)

elseif(CHECK STREQUAL "environment-flags")
    # A _FORTIFY_SOURCE of the builder's is kept, not defined again: a second definition with
    # another value is a warning, made an error here.
    build_alone(program ENVIRONMENT
        "CXXFLAGS=-fno-stack-protector -fno-pie -D_FORTIFY_SOURCE=3 -Werror"
        "LDFLAGS=-no-pie -Wl,-z -Wl,lazy -Wl,-z,norelro")
    expect_features("${program}" no-exec-stack)

elseif(CHECK STREQUAL "xlinker-flags")
    build_alone(program ENVIRONMENT
        "LDFLAGS=-Xlinker -z -Xlinker lazy -Xlinker -z -Xlinker execstack")
    expect_features("${program}" pie relro stack-protector)

elseif(CHECK STREQUAL "bare-toolchain")
    # A folder beside build_alone's, which it empties.
    scratch_directory(directory -compiler)
    set(wrapper "${directory}/c++")
    string(REPLACE "'" "'\\''" quoted "${COMPILER}")
    file(WRITE "${wrapper}" "#!/bin/sh
link=\"-no-pie -Wl,-z,norelro -Wl,-z,execstack\"
for argument in \"$@\"; do
    case \"$argument\" in
        -fcf-protection*)
            echo \"error: $argument is not supported for this target\" >&2
            exit 1 ;;
        -c)
            link= ;;
    esac
done
exec '${quoted}' -fno-pie $link \"$@\"
")
    file(CHMOD "${wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(COMPILER "${wrapper}")
    build_alone(program)
    expect_features("${program}" pie relro bind-now no-exec-stack stack-protector)

elseif(CHECK STREQUAL "strip")
    scratch_directory(prefix)
    install_into("${prefix}" "${BUILD_DIR}" "${CONFIG}" --strip)
    capture(sections COMMAND "${READELF}" -S -W "${prefix}/bin/szemelyi_szamok")
    if(sections MATCHES "[ \t]\\.comment[ \t]")
        message(FATAL_ERROR "the stripped program keeps its .comment section")
    endif()
    if(NOT sections MATCHES "[ \t]\\.note\\.gnu\\.build-id[ \t]")
        message(FATAL_ERROR "the stripped program lost its build ID")
    endif()

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
