# Checks that a built .exe is a console program of the format that the job
# expects, with ASLR and DEP, that imports only the DLLs it is meant to need:
# those of Windows itself (its kernel and C runtime, msvcrt or the UCRT) and,
# unless the C++ runtime is linked in, MinGW's runtime DLLs.
# Run as:
#   cmake -DOBJDUMP=... -DPROGRAM=... -DSTATIC_RUNTIME=ON|OFF -DFORMAT=... -P windows_program.cmake
# The format (pei-i386, pei-x86-64, ...) is the job's, written in its configure preset as
# SZEMELYI_SZAMOK_EXPECTED_PE_FORMAT.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

foreach(setting IN ITEMS OBJDUMP PROGRAM STATIC_RUNTIME FORMAT)
    if(NOT DEFINED ${setting})
        message(FATAL_ERROR "usage: cmake -DOBJDUMP=... -DPROGRAM=... "
            "-DSTATIC_RUNTIME=ON|OFF -DFORMAT=... -P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
endforeach()
set(format "${FORMAT}")
if(format STREQUAL "")
    message(FATAL_ERROR "the build names no format for its Windows programs: configure it "
        "with -DSZEMELYI_SZAMOK_EXPECTED_PE_FORMAT=..., as the windows and windows64 presets do")
endif()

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

if(NOT headers MATCHES "file format ([^\n]+)\n")
    message(FATAL_ERROR "${OBJDUMP} names no file format for ${PROGRAM}")
elseif(NOT CMAKE_MATCH_1 STREQUAL format)
    message(FATAL_ERROR "a program of the format ${CMAKE_MATCH_1}, not ${format}")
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
message(STATUS "a ${format} console program with DYNAMIC_BASE and NX_COMPAT")
