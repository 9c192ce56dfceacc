# Cross build for 32-bit x86 Windows with Debian's mingw-w64 compilers, the
# variant with POSIX threads (GoogleTest needs them). Its programs, tests
# included, run here under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime and the threads library are linked into each .exe, which so
# needs no DLL that a bare Windows lacks. The linker would also stamp each .exe
# with the time of its link, so that no two builds of one commit were the same.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# The programs run under Wine through run-under-wine.sh beside this file, which
# holds the settings for that, in a prefix of the build's own, made on the first
# run, so that nothing depends on the home folder or on what an earlier run left.
find_program(WINE_COMMAND wine)
if(WINE_COMMAND)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh" "${CMAKE_BINARY_DIR}/wineprefix")
endif()
