# What a configure of the project makes of the builder's settings, in a scratch build folder,
# with the job's compiler and generator (a single-config one). Run with
#   cmake -DCHECK=... -DSOURCE_DIR=... -DGENERATOR=... -DCOMPILER=... -P configure.cmake
# and CHECK one of
#   plain        with no build type given, here or in the environment, the build is Release
#   bad-layout   an install layout other than gnu or portable stops the configure, naming it
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

# A build type in the environment would be CMake's default for the configure.
unset(ENV{CMAKE_BUILD_TYPE})
set(job -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${COMPILER}")

if(CHECK STREQUAL "plain")
    configure_alone(build ${job})
    file(STRINGS "${build}/CMakeCache.txt" build_type REGEX "^CMAKE_BUILD_TYPE:")
    if(NOT build_type STREQUAL "CMAKE_BUILD_TYPE:STRING=Release")
        message(FATAL_ERROR "a plain configure gave \"${build_type}\", not a Release build")
    endif()
elseif(CHECK STREQUAL "bad-layout")
    scratch_directory(build)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" -DBUILD_TESTING=OFF ${job}
                -DSZEMELYI_SZAMOK_INSTALL_LAYOUT=flat
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    # CMake wraps a long message over lines.
    string(REGEX REPLACE "[ \n]+" " " output "${output}")
    set(expected "SZEMELYI_SZAMOK_INSTALL_LAYOUT is gnu or portable, not \"flat\"")
    string(FIND "${output}" "${expected}" at)
    if(status EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "a configure with the layout flat gave status ${status} and said "
            "${output}, not an error saying ${expected}")
    endif()
else()
    message(FATAL_ERROR "CHECK is plain or bad-layout, not \"${CHECK}\"")
endif()
