#!/bin/sh
# Runs a Windows program under Wine, in a prefix of its own:
#   run-under-wine.sh PREFIX PROGRAM.exe [ARGUMENT...]
# The cross build runs its programs and tests through this, each build in a prefix in its own
# folder, which Wine makes on the first run, so that nothing depends on the home folder or on
# what an earlier run left. The program's own standard streams and exit status pass through
# unchanged; of Wine's own messages, only those that say why a program could not start.
set -eu

# Wine takes only an absolute path for its prefix.
WINEPREFIX=$(mkdir -p "$1" && cd "$1" && pwd)
shift

# Of Wine's debug channels, only the errors of its module loader, whatever WINEDEBUG the
# builder has: a program that cannot start names the DLL it lacks (under WINEDEBUG=-all it
# would give only the status 53), and one that starts gets no fixme: or other line of Wine's.
# WINEPATH stays as the caller has it: with MinGW's runtime folders on it, a program would
# start here that cannot start on Windows without those DLLs beside it.
WINEDEBUG=-all,err+module
# Only 32-bit programs run here, and a 32-bit prefix is half the size of one for both.
WINEARCH=win32
# The menu builder, which wineboot starts when it boots the prefix for a new server, would write
# folders for the desktop's menus and file types into the home folder; the prefix is all that
# Wine keeps of a build, in the build folder.
WINEDLLOVERRIDES="winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINEARCH

# Wine that makes or updates a prefix says so on the standard error of the program that it
# starts, which Wine.ProgramThatStartsGetsNothingOfWinesOnStandardError takes for Wine's word;
# so the prefix is booted first, with its streams on /dev/null, once for each new server, which
# stays 15 seconds after its last program. The lock keeps programs started side by side from
# booting the prefix twice; nothing that lives on may inherit it, so fd 9 is closed for each.
(
    flock 9
    started=0
    wineserver -p15 9>&- </dev/null >/dev/null 2>&1 || started=$?
    # 0: a new server; 2: one was running already, booted by whoever started it.
    if [ "$started" -eq 0 ]; then
        wine wineboot.exe 9>&- </dev/null >/dev/null 2>&1 || true
    fi
) 9>"$WINEPREFIX.lock"

# Not exec'd: a fault that ends Wine itself reaches the caller as the status 128 + its signal's
# number, so that a test which passes on its printed verdict is not failed by Wine's own end.
wine "$@"
