# The program's own tests: its operations and main called in a test's process, the built
# program run as its own process, and the checks of its build, install, manual pages and readmes.

# GoogleTest: the system's package where there is one. A cross build finds none for its
# target, and builds the sources that Debian's googletest package installs instead.
find_package(GTest CONFIG QUIET)
if(NOT TARGET GTest::gtest_main)
    set(SZEMELYI_SZAMOK_GTEST_SOURCES /usr/src/googletest
        CACHE PATH "GoogleTest sources, built where no GoogleTest package is found")
    if(NOT EXISTS "${SZEMELYI_SZAMOK_GTEST_SOURCES}/CMakeLists.txt")
        message(FATAL_ERROR "The tests need GoogleTest (Debian/Ubuntu: apt-get install "
            "libgtest-dev); -DBUILD_TESTING=OFF builds the program alone.")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "")
    set(INSTALL_GTEST OFF CACHE BOOL "")
    # GoogleTest 1.12 asks for the policies of CMake 3.5, which CMake 4 warns of as deprecated.
    # It is only the tests' scaffolding, built unoptimized: MinGW compiles it in 3.0 s, not 7.1.
    block()
        set(CMAKE_POLICY_VERSION_MINIMUM 3.10)
        set(CMAKE_CXX_FLAGS_RELEASE "")
        add_subdirectory("${SZEMELYI_SZAMOK_GTEST_SOURCES}" googletest EXCLUDE_FROM_ALL)
    endblock()
endif()
include(GoogleTest)

# main.cpp once more, with its entry point renamed, so that the unit tests call the program's
# own definitions beside GoogleTest's main.
add_library(program_under_test OBJECT "${PROJECT_SOURCE_DIR}/main.cpp")
target_compile_definitions(program_under_test PRIVATE main=program_main)
target_link_libraries(program_under_test PRIVATE szemelyi_szamok_options)

# Each TEST of the sources is a CTest test, read from the sources; a test that cannot run here
# exits with the status 77. Under Wine a GoogleTest program may crash as it exits, after its
# verdict: on Windows GoogleTest starts a thread that watches the main thread, and Wine 8.0,
# ending that thread as the process exits, now and then faults in its own signal handler
# (measured: 25 in 2,720 runs on two busy cores; the program, which starts no thread, 0 in 480).
# So there a test passes on GoogleTest's own verdict.
set(properties SKIP_RETURN_CODE 77)
if(CMAKE_CROSSCOMPILING AND WIN32)
    list(APPEND properties PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")
endif()
add_executable(operations_test operations_test.cpp)
target_link_libraries(operations_test
    PRIVATE program_under_test szemelyi_szamok_options GTest::gtest_main)
gtest_add_tests(TARGET operations_test TEST_LIST tests)
set_tests_properties(${tests} PROPERTIES ${properties})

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

check(Program.WritesTheHeadingAndVerdict output.cmake ${program})
check(Format.SourcesAreFormattedAsClangFormatSays format.cmake -DSOURCE_DIR=${PROJECT_SOURCE_DIR})
check(Presets.EveryJobChecksWhatItMakes presets.cmake -DSOURCE_DIR=${PROJECT_SOURCE_DIR})

# The install, as a user finds it under a prefix of their own.
set(program_installed bin/szemelyi_szamok)
if(WIN32)
    set(program_installed szemelyi_szamok.exe)
endif()
check(Install.PutsTheProgramAndItsDocumentationUnderThePrefix install.cmake
    -DBUILD=${PROJECT_BINARY_DIR} -DCONFIG=$<CONFIG> -DINSTALLED=${program_installed} ${program})
set_tests_properties(Install.PutsTheProgramAndItsDocumentationUnderThePrefix
    PROPERTIES RESOURCE_LOCK install)

# main.cpp built by hand, as README (HACKING for MinGW) gives the command, once.
if(MINGW)
    set(by_hand HACKING.md i686-w64-mingw32-g++)
elseif(NOT CMAKE_CROSSCOMPILING)
    set(by_hand README.md c++)
endif()
if(by_hand)
    list(GET by_hand 0 document)
    list(GET by_hand 1 compiler)
    check(Program.BuildsByHandAsTheDocumentsSay by-hand.cmake -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DDOCUMENT=${document} -DCOMPILER=${compiler} -DOUTPUT=${output} -DEMULATOR=${emulator}
        -DOBJDUMP=${CMAKE_OBJDUMP})
endif()

if(WIN32)
    check(Program.IsAConsoleExeNeedingNoOtherDlls windows_program.cmake
        -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:szemelyi_szamok>)
endif()
if(WIN32 AND CMAKE_CROSSCOMPILING)
    # Under Wine, a program that cannot start says why, one that starts gets no word of
    # Wine's, and the runner writes nothing into the home folder.
    checks(Wine wine.cmake "
        starts:ProgramThatStartsGetsNothingOfWinesOnStandardError;
        lacking-dll:ProgramThatLacksADllHasItNamed;
        home:WritesNothingIntoTheHomeFolder"
        -DCOMPILER=${CMAKE_CXX_COMPILER} -DEMULATOR=${emulator})
    # It makes a Wine folder of its own, which takes longest: it starts first.
    set_tests_properties(Wine.WritesNothingIntoTheHomeFolder PROPERTIES COST 100)
endif()
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32 AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    check(Program.RunsCleanUnderMemcheck memcheck.cmake -DPROGRAM=$<TARGET_FILE:szemelyi_szamok>)
endif()

if(NOT WIN32)
    # The manual pages, whole, as a person wrote down how man renders them, and lint-clean.
    foreach(page IN ITEMS English:man/szemelyi_szamok.1:C.UTF-8
            Hungarian:man/hu/szemelyi_szamok.1:hu_HU.UTF-8)
        string(REPLACE ":" ";" page "${page}")
        list(GET page 0 language)
        list(GET page 1 file)
        list(GET page 2 locale)
        set(page -DPAGE=${PROJECT_BINARY_DIR}/${file} -DLOCALE=${locale})
        check(ManualPage.${language}IsLintClean manual.cmake -DCHECK=lint ${page})
        check(ManualPage.${language}SaysWhatAPersonWroteDown manual.cmake -DCHECK=text ${page}
            -DEXPECTED=${checks}/manual.${language}.txt)
    endforeach()
    check(ManualPage.ManFindsTheHungarianPageUnderAHungarianLocale manual.cmake -DCHECK=lookup
        -DBUILD=${PROJECT_BINARY_DIR} -DCONFIG=$<CONFIG> -DMANDIR=${CMAKE_INSTALL_MANDIR})
    set_tests_properties(ManualPage.ManFindsTheHungarianPageUnderAHungarianLocale
        PROPERTIES RESOURCE_LOCK install)
endif()
