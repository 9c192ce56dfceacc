# Builds main.cpp by hand, with one compiler command and no CMake, at every
# standard from C++98 to the newest that the compiler knows, with strict
# warnings as errors, and runs each program.
#   cmake -DCOMPILER=g++ -DSOURCE=main.cpp -DSTANDARDS=c++98,... -DOUTPUT=linux|windows
#         [-DFLAGS=a,b,...] [-DEMULATOR=a,b,...] [-DOBJDUMP=... -DFORMAT=...] -P by-hand.cmake
# With OBJDUMP, each program is a Windows .exe, linked with -static, that
# windows_program.cmake checks too: a console program of the job's format,
# FORMAT, that needs no DLL beyond Windows' own.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

scratch_directory(directory)
string(REPLACE "," ";" standards "${STANDARDS}")
string(REPLACE "," ";" flags "${FLAGS}")
string(REPLACE "," ";" emulator "${EMULATOR}")
foreach(standard IN LISTS standards)
    set(program "${directory}/szemelyi_szamok-${standard}${SUFFIX}")
    run(COMMAND "${COMPILER}" -std=${standard} -O2 -Wall -Wextra -pedantic -Wconversion -Wshadow
                -Werror ${flags} -o "${program}" "${SOURCE}")
    check_output("${${OUTPUT}_output}" ${emulator} "${program}")
    if(OBJDUMP)
        run(COMMAND "${CMAKE_COMMAND}" -DOBJDUMP=${OBJDUMP} -DPROGRAM=${program}
                    -DSTATIC_RUNTIME=ON -DFORMAT=${FORMAT}
                    -P "${CMAKE_CURRENT_LIST_DIR}/windows_program.cmake"
            OUTPUT_QUIET)
    endif()
    message(STATUS "-std=${standard}: built, and writes the heading and the verdict")
endforeach()
