# Cross build for 64-bit x86 Windows; its programs run here under Wine
# (Debian: wine and wine64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
