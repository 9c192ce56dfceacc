#!/bin/sh
# Runs one check of this folder as CTest runs it:
#   run.sh MARK CMAKE -DNAME=VALUE... -P SCRIPT
# A check that cannot run here (skip() in common.cmake) writes the file MARK, which it finds by
# SZEMELYI_SZAMOK_SKIP_MARK, before it stops; this then ends with the status 77, which the
# test's SKIP_RETURN_CODE takes for a skip. A script that cmake -P runs ends with 0 or 1 alone
# (one chooses its own status from CMake 3.29 on), and what a check prints may hold any text.
set -u
SZEMELYI_SZAMOK_SKIP_MARK=$1
export SZEMELYI_SZAMOK_SKIP_MARK
shift
rm -f "$SZEMELYI_SZAMOK_SKIP_MARK"
status=0
"$@" || status=$?
if [ "$status" = 1 ] && [ -e "$SZEMELYI_SZAMOK_SKIP_MARK" ]; then
    exit 77
fi
exit "$status"
