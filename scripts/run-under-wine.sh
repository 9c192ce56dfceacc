#!/bin/sh
# Runs a Windows program under Wine, quietly, in a prefix of its own:
#   run-under-wine.sh PREFIX PROGRAM.exe [ARGUMENT...]
# The cross build runs its programs and tests through this; it holds every
# setting for Wine. The program's own standard streams and exit status pass
# through unchanged; of Wine's own messages, only those that say why a
# program could not start, on standard error.
set -eu

[ $# -ge 2 ] || { echo "usage: $0 PREFIX PROGRAM.exe [ARGUMENT...]" >&2; exit 2; }
WINEPREFIX=$(mkdir -p "$1" && cd "$1" && pwd)
shift

# Of Wine's debug channels, only the errors of its module loader: a program
# that cannot start names the DLL it lacks, where it would give only the
# status 53, and one that starts gets no err:, fixme: or other line of Wine's.
# WINEPATH stays as the caller has it: with MinGW's runtime folders on it, a
# program would start here that cannot start on Windows without those DLLs
# beside it. No .NET or HTML engine, which a console program never needs and
# Wine would offer to download; and no menu entries or file associations,
# which Wine would write into the home folder.
WINEDEBUG=-all,err+module
WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

# Wine's server, and the services that the first program under a new server
# starts, inherit that program's standard streams and keep them open until the
# server exits, so that whoever reads them (ctest, a pipe) waits seconds for
# their end. Started here first with their streams on /dev/null, they hold
# nothing of the caller's, and the same boot makes the prefix when there is
# none yet. The server stays 15 seconds after its last program, long enough
# for the next test, and then ends with its services.
# The lock keeps programs started side by side from booting the prefix twice;
# nothing that lives on may inherit it, so fd 9 is closed for each of them.
(
    flock 9
    started=0
    wineserver -p15 9>&- </dev/null >/dev/null 2>&1 || started=$?
    # 0: a new server; 2: one was running already, booted by whoever started it.
    if [ "$started" -eq 0 ]; then
        wine wineboot.exe 9>&- </dev/null >/dev/null 2>&1 || true
    fi
) 9>"$WINEPREFIX.lock"

exec wine "$@"
