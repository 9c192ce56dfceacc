# The built program writes exactly the heading and the verdict, and exits
# with status 0.
#   cmake -DPROGRAM=... -DOUTPUT=linux|windows [-DEMULATOR=a,b,...] -P output.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

string(REPLACE "," ";" emulator "${EMULATOR}")
check_output("${${OUTPUT}_output}" ${emulator} "${PROGRAM}")
