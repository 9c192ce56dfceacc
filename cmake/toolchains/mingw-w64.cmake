# What the cross builds for Windows share, with Debian's mingw-w64 compilers,
# the variant with POSIX threads (GoogleTest needs them); included by the
# toolchain file of each architecture after it sets CMAKE_SYSTEM_PROCESSOR.
# The C compiler is GoogleTest's, whose own project enables C; CMake finds the
# resource compiler and binutils by the compiler's name.
set(CMAKE_SYSTEM_NAME Windows)
set(triplet ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)

# The programs, tests included, run here under Wine through the project's
# scripts/run-under-wine.sh, which holds the settings for that, in a prefix of
# the build's own.
find_program(WINE_COMMAND wine)
if(WINE_COMMAND)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../../scripts/run-under-wine.sh"
        "${CMAKE_BINARY_DIR}/wineprefix")
endif()
