# The program's own tests: its operations and main called in a test's
# process, and the built program run as its own process.

# GoogleTest: the system's package where there is one. A cross build finds no
# package for its target, so it builds the sources that Debian's googletest
# package installs instead.
find_package(GTest CONFIG QUIET)
if(NOT TARGET GTest::gtest_main)
    set(SZEMELYI_SZAMOK_GTEST_SOURCES /usr/src/googletest
        CACHE PATH "GoogleTest sources, built when no GoogleTest package is found")
    if(NOT EXISTS "${SZEMELYI_SZAMOK_GTEST_SOURCES}/CMakeLists.txt")
        message(FATAL_ERROR
            "The tests need GoogleTest, which was not found. Install it "
            "(Debian/Ubuntu: apt-get install libgtest-dev), or configure with "
            "-DBUILD_TESTING=OFF to build the program alone.")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    # GoogleTest 1.12 asks for the policies of CMake 2.8, which newer CMakes
    # call deprecated; that is GoogleTest's to change, so its folder alone is
    # built without deprecation warnings.
    # CMake reads the setting from the cache, so it is set there for that
    # while and then put back as the builder had it.
    if(DEFINED CACHE{CMAKE_WARN_DEPRECATED})
        set(warn_deprecated "$CACHE{CMAKE_WARN_DEPRECATED}")
    else()
        unset(warn_deprecated)
    endif()
    set(CMAKE_WARN_DEPRECATED OFF CACHE BOOL "" FORCE)
    add_subdirectory("${SZEMELYI_SZAMOK_GTEST_SOURCES}" googletest EXCLUDE_FROM_ALL)
    if(DEFINED warn_deprecated)
        set(CMAKE_WARN_DEPRECATED "${warn_deprecated}" CACHE BOOL "" FORCE)
    else()
        unset(CMAKE_WARN_DEPRECATED CACHE)
    endif()
    if(NOT TARGET GTest::gtest_main) # GoogleTest's own build may name it so already
        add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
endif()
include(GoogleTest)

if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR
        "The cross-built tests need a way to run here: for the Windows build, Wine "
        "(Debian: apt-get install wine wine32:i386), or configure with "
        "-DBUILD_TESTING=OFF to build the program alone.")
endif()

# The program is a single file whose main would clash with GoogleTest's, so the
# unit tests compile that same main.cpp once more with its entry point renamed
# to program_main; the operations they call are the program's own definitions.
add_library(program_under_test OBJECT "${PROJECT_SOURCE_DIR}/main.cpp")
target_compile_definitions(program_under_test PRIVATE main=program_main)
target_link_libraries(program_under_test PRIVATE szemelyi_szamok_options)

# Each TEST of the sources becomes a CTest test that runs it alone, read from the sources at
# the configure, and again when they change; no test program runs to list them, and none of
# their TESTs is compiled out on a platform. A test that cannot run here exits with the status
# 77 (program_unix_test.cpp); discovery by running the programs would also take the text
# "[  SKIPPED ]" anywhere in a test's output for a skip. The tests are the program's, which its
# jobs' test presets name.
set(properties LABELS program SKIP_RETURN_CODE 77)
# Under Wine a GoogleTest program may crash as it exits, after its verdict: on Windows
# GoogleTest starts a thread that watches the main thread, and Wine 8.0, ending that thread as
# the process exits, now and then faults in its own signal handler (measured: 25 in 2,720 runs
# on two busy cores; the program, which starts no thread, 0 in 480). So there a test passes on
# GoogleTest's own verdict, which it prints before it exits.
if(CMAKE_CROSSCOMPILING AND WIN32)
    list(APPEND properties PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")
endif()
add_executable(operations_test operations_test.cpp)
target_link_libraries(operations_test
    PRIVATE program_under_test szemelyi_szamok_options GTest::gtest_main)
gtest_add_tests(TARGET operations_test TEST_LIST tests)
set_tests_properties(${tests} PROPERTIES ${properties})

# The end-to-end test starts the built program from the folder it is built in,
# which a multi-config generator names after the configuration.
set(sources program_test.cpp)
if(NOT WIN32)
    list(APPEND sources program_unix_test.cpp)
endif()
add_executable(program_test ${sources})
target_compile_definitions(program_test
    PRIVATE PROGRAM_NAME="$<TARGET_FILE_NAME:szemelyi_szamok>")
target_link_libraries(program_test PRIVATE szemelyi_szamok_options GTest::gtest_main)
add_dependencies(program_test szemelyi_szamok)
gtest_add_tests(TARGET program_test SOURCES ${sources}
    WORKING_DIRECTORY "$<TARGET_FILE_DIR:szemelyi_szamok>" TEST_LIST tests)
set_tests_properties(${tests} PROPERTIES ${properties})
