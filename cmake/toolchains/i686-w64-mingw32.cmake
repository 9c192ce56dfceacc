# Cross build for 32-bit x86 Windows, the program's own platform; its
# programs run here under Wine (Debian: wine and wine32:i386).
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
