# What a configure of the project makes of the builder's settings, each case in a scratch build
# folder of its own, with the job's compiler and generator (a single-config one). Run with
#   cmake -DCHECK=... -DSOURCE_DIR=... -DGENERATOR=... -DCOMPILER=... -P configure.cmake
# and CHECK one of
#   plain        with no build type given, here or in the environment, the build is Release
#   bad-layout   an install layout other than gnu or portable stops the configure, naming it
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

scratch_directory(scratch)

# configure(STATUS OUTPUT [-D...]): configures the source folder into ${scratch}/build, with no
# CMAKE_BUILD_TYPE in the environment.
function(configure status_variable output_variable)
    file(REMOVE_RECURSE "${scratch}/build")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env --unset=CMAKE_BUILD_TYPE
                "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${scratch}/build" -G "${GENERATOR}"
                "-DCMAKE_CXX_COMPILER=${COMPILER}" -DBUILD_TESTING=OFF ${ARGN}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    # CMake wraps a long message over lines.
    string(REGEX REPLACE "[ \n]+" " " output "${output}")
    set(${status_variable} "${status}" PARENT_SCOPE)
    set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "plain")
    configure(status output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the plain configure failed (${status}): ${output}")
    endif()
    file(STRINGS "${scratch}/build/CMakeCache.txt" build_type REGEX "^CMAKE_BUILD_TYPE:")
    if(NOT build_type STREQUAL "CMAKE_BUILD_TYPE:STRING=Release")
        message(FATAL_ERROR "a plain configure gave \"${build_type}\", not a Release build")
    endif()
elseif(CHECK STREQUAL "bad-layout")
    configure(status output -DSZEMELYI_SZAMOK_INSTALL_LAYOUT=flat)
    set(expected "SZEMELYI_SZAMOK_INSTALL_LAYOUT is gnu or portable, not \"flat\"")
    string(FIND "${output}" "${expected}" at)
    if(status EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "a configure with the layout flat gave status ${status} and said "
            "${output}, not an error saying ${expected}")
    endif()
else()
    message(FATAL_ERROR "CHECK is plain or bad-layout, not \"${CHECK}\"")
endif()
