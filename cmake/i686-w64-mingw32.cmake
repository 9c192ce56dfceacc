# Cross build for 32-bit x86 Windows, the program's own platform, with Debian's mingw-w64
# compilers, the variant with POSIX threads, which GoogleTest needs; its C compiler is
# GoogleTest's, whose project enables C. The programs, the tests too, run here under Wine, in a
# prefix of the build's own (Debian: wine and wine32:i386).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
find_program(WINE_COMMAND wine)
if(WINE_COMMAND)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/run-under-wine.sh"
        "${CMAKE_BINARY_DIR}/wineprefix")
endif()
