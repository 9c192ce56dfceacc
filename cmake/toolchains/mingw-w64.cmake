# What the cross builds for Windows share, with Debian's mingw-w64 compilers,
# the variant with POSIX threads (GoogleTest needs them); included by the
# toolchain file of each architecture after it sets CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)
set(triplet ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs, tests included, run here under Wine through the project's
# scripts/run-under-wine.sh, which holds the settings for that, in a prefix of
# the build's own, made on the first run, so that nothing depends on the home
# folder or on what an earlier run left.
find_program(WINE_COMMAND wine)
if(WINE_COMMAND)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../../scripts/run-under-wine.sh"
        "${CMAKE_BINARY_DIR}/wineprefix")
endif()
