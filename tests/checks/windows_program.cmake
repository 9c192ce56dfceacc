# Checks that a built .exe is a console program for the architecture it was
# built for, with ASLR and DEP, that imports only the DLLs it is meant to
# need: those of Windows itself (its kernel and C runtime, msvcrt or the
# UCRT) and, unless the C++ runtime is linked in, MinGW's runtime DLLs.
# Run as: cmake -DOBJDUMP=... -DPROGRAM=... -DFORMAT=pei-i386|pei-x86-64|...
#               -DSTATIC_RUNTIME=ON|OFF -P windows_program.cmake
cmake_minimum_required(VERSION 3.25)

foreach(setting IN ITEMS OBJDUMP PROGRAM FORMAT STATIC_RUNTIME)
    if(NOT DEFINED ${setting})
        message(FATAL_ERROR "usage: cmake -DOBJDUMP=... -DPROGRAM=... -DFORMAT=... "
            "-DSTATIC_RUNTIME=ON|OFF -P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
endforeach()

set(windows_dlls "kernel32\\.dll|msvcrt\\.dll|ucrtbase\\.dll|api-ms-win-crt-[a-z0-9-]+\\.dll")
set(mingw_runtime_dlls "libstdc\\+\\+-6\\.dll|libgcc_s_[a-z0-9_]+-1\\.dll|libwinpthread-1\\.dll")
if(STATIC_RUNTIME)
    set(allowed_dlls "^(${windows_dlls})$")
else()
    set(allowed_dlls "^(${windows_dlls}|${mingw_runtime_dlls})$")
endif()

execute_process(
    COMMAND "${OBJDUMP}" -p -h "${PROGRAM}"
    OUTPUT_VARIABLE headers
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()

if(NOT headers MATCHES "file format ${FORMAT}\n")
    message(FATAL_ERROR "not a program of the format ${FORMAT}")
endif()
if(NOT headers MATCHES "Subsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)")
    message(FATAL_ERROR "not a console program")
endif()

# Address space layout randomization needs the relocations to move the program.
string(REGEX MATCH "DllCharacteristics[^\n]*\n([ \t]+[A-Z_]+\n)*" characteristics "${headers}")
foreach(flag IN ITEMS DYNAMIC_BASE NX_COMPAT)
    if(NOT characteristics MATCHES "[ \t]${flag}\n")
        message(FATAL_ERROR "DllCharacteristics lack ${flag}")
    endif()
endforeach()
if(NOT headers MATCHES "\n +[0-9]+ \\.reloc ")
    message(FATAL_ERROR "no .reloc section, so Windows cannot move the program")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
    message(FATAL_ERROR "no imported DLLs found in the headers: cannot check them")
endif()
foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" lower_case_dll)
    if(NOT lower_case_dll MATCHES "${allowed_dlls}")
        message(FATAL_ERROR "needs ${dll}, which this build should not need")
    endif()
    message(STATUS "imports ${dll}")
endforeach()
message(STATUS "a ${FORMAT} console program with DYNAMIC_BASE and NX_COMPAT")
