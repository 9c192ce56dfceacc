# Stands for checks that the configure found no tool for: it is skipped,
# naming the tool (or fails, under SZEMELYI_SZAMOK_NO_SKIP).
#   cmake -DREASON=... -P missing.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

skip("${REASON}")
