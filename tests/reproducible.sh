#!/usr/bin/env bash
# The release job's reproducibility tests, one for each MODE:
#   tests/reproducible.sh MODE SOURCE RELEASE JOBS WORK
# The release target has made a release's set of the commit checked out in SOURCE into RELEASE,
# and the programs of its package jobs' builds in JOBS.
#   second      makes the set again, from a clone in WORK, changed in every way that this
#               machine allows, and writes down what each build ran under
#   variations  each planned change took effect, as read from inside the two builds; what could
#               not be made here is named, and skips the test
#   bytes       the two sets, and the programs of the two builds of each package job, are the
#               same files, byte for byte (diffoscope shows a difference)
#
# The second set differs from the first in: the folder (letters outside ASCII in its path), the
# umask, the language as a Hungarian desktop sets it (LANG and LANGUAGE: the charmap, the
# messages, the collation), the time zone, the time (400 days later, with faketime), the
# builder's git configuration (core.autocrlf, core.eol, tar.tar.gz.command), the home folder,
# one CPU, the kernel's version (setarch --uname-2.6), address space randomization (off), the
# order in which folders list (disorderfs) and, in namespaces of its own, the host name, the
# file system (a tmpfs) and the user: nobody when run as root, and otherwise the root of a user
# namespace. A change left out, for a missing tool or for what this machine or user cannot do,
# skips the variations test, which SZEMELYI_SZAMOK_NO_SKIP makes a failure.
#
# Debian 12's reprotest reads none of its variations back, so that one that does not take effect
# passes; it varies neither the git configuration nor the file system, nor the user without sudo;
# its fileordering fails the build outright as a user who cannot open /dev/fuse; and it sets
# LC_ALL where a desktop sets LANG. So the variations are made here.
set -euo pipefail
mode=$1 source=$2 release=$3 jobs=$4 work=$5
first=$work/first second=$work/second
# The second build's clone is seen in the folder that the variation names, through disorderfs
# where it can be, with what lies beneath in "underneath". (rpmbuild cannot work in a folder
# whose path has a space.)
folder="$second/Letöltések" under=$second/underneath

fail() {
    echo "$*" >&2
    exit 1
}

# skip REASON: skips the test, with the status 77 that its SKIP_RETURN_CODE keeps for a skip, or
# fails it under SZEMELYI_SZAMOK_NO_SKIP.
skip() {
    [ -z "${SZEMELYI_SZAMOK_NO_SKIP:-}" ] || fail "$1, and SZEMELYI_SZAMOK_NO_SKIP forbids skipping"
    echo "Skipped: $1"
    exit 77
}

# conditions: what a build runs under, read from inside it, one "name: value" line each.
# PROBE is a folder whose entries show the order in which folders list, BUILD_ROOT the folder
# whose file system the build is on (beneath disorderfs, where that is used).
conditions() {
    set -euo pipefail
    local collation listed autocrlf gzip personality addresses=randomized
    collation=$(printf '%s\n' b A a B | sort | tr -d '\n')
    # shellcheck disable=SC2012 # in the order of the folder's entries, which find may not keep
    listed=$(ls -U "$PROBE" | tr '\n' ' ')
    autocrlf=$(git config core.autocrlf) || autocrlf="unset"
    gzip=$(git config tar.tar.gz.command) || gzip="unset"
    personality=$(</proc/self/personality)
    if ((0x$personality & 0x40000)) || [ "$(</proc/sys/kernel/randomize_va_space)" = 0 ]; then
        addresses=fixed
    fi
    echo "folder: $PWD"
    echo "umask: $(umask)"
    echo "charmap: $(locale charmap 2>/dev/null)"
    echo "messages: $(date -d never 2>&1 || true)"
    echo "collation: $collation"
    echo "time zone: $(date +%z)"
    echo "day: $(($(date +%s) / 86400))"
    echo "year: $(date +%Y)"
    echo "autocrlf: $autocrlf"
    echo "gzip: $gzip"
    echo "home: $HOME"
    echo "CPUs: $(nproc)"
    echo "kernel: $(uname -r)"
    echo "address space: $addresses"
    echo "folders listed: $listed"
    echo "user: $(id -un)"
    echo "host: $(uname -n)"
    echo "file system: $(stat -f -c %T "$BUILD_ROOT")"
}

# build OUT: makes the set in the clone that is the working folder, as the release job does,
# and writes down its conditions in OUT/conditions.
build() {
    set -euo pipefail
    conditions >"$1/conditions"
    cmake --preset release
    cmake --build --preset release
}

# programs JOBS OUT: copies the program that each package job built in JOBS/*/build/JOB into OUT,
# named after the job.
programs() {
    local program job
    mkdir -p "$2"
    for program in "$1"/*/build/*/szemelyi_szamok "$1"/*/build/*/szemelyi_szamok.exe; do
        job=${program%/*}
        cp "$program" "$2/${job##*/}-${program##*/}"
    done
}

# unmount_all FOLDER...: each FOLDER that is a mount (of disorderfs, made in a namespace or
# by fusermount) is unmounted.
unmount_all() {
    local folder
    for folder; do
        ! mountpoint -q "$folder" || umount -l "$folder" 2>/dev/null || fusermount -u -z "$folder"
    done
}

# second_inside WRAPPER...: the second build, in its namespaces where it has them, run through
# WRAPPER (env with its settings, then the commands that wrap the build).
second_inside() {
    set -euo pipefail
    local base=$folder shuffle=no multi_user=() run=()
    export PROBE=$second/probe
    [ "$as_root" = no ] || multi_user=(--multi-user=yes)
    if ! command -v disorderfs >/dev/null; then
        echo "folders listed: disorderfs is not installed" \
            "(Debian/Ubuntu: apt-get install disorderfs)" >>"$second/missing"
    elif disorderfs --quiet --shuffle-dirents=yes "${multi_user[@]}" "$PROBE" \
        "$second/probe-shuffled"; then
        shuffle=yes base=$under PROBE=$second/probe-shuffled
        echo "folders listed" >>"$second/planned"
        trap 'cd / && unmount_all "$folder" "$second/probe-shuffled"' EXIT
    elif [ ! -w /dev/fuse ]; then
        echo "folders listed: disorderfs needs /dev/fuse, which $builder cannot open" \
            >>"$second/not-made"
    else
        echo "folders listed: disorderfs cannot mount here (its message is above)" \
            >>"$second/not-made"
    fi
    export BUILD_ROOT=$base
    if [ "$namespaced" = yes ]; then
        hostname second-builder
        mount -t tmpfs -o mode=0755 tmpfs "$base"
    fi
    GIT_CONFIG_GLOBAL=$second/gitconfig GIT_CONFIG_NOSYSTEM=1 git clone -q "$source" "$base/src"
    if [ "$as_nobody" = yes ]; then
        chown -R nobody:"$(id -g nobody)" "$base" "$second/out" "$second/tmp"
        run=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    fi
    if [ "$shuffle" = yes ]; then
        disorderfs --quiet --shuffle-dirents=yes "${multi_user[@]}" "$under" "$folder"
    fi
    cd "$folder/src"
    (umask 077 && exec "${run[@]}" "$@" bash -c 'build "$@"' build "$second/out")
    cp -r build/release "$second/out/set"
    programs build/release-work/work "$second/out/programs"
}

# compare FIRST OTHER: fails, naming what differs, unless the two files are the same bytes.
compare() {
    if cmp -s "$1" "$2"; then
        echo "same: ${2##*/}"
        return 0
    fi
    echo "DIFFERENT: $2 is not $1" >&2
    if command -v diffoscope >/dev/null; then
        local status=0
        LC_ALL=C.UTF-8 diffoscope "$1" "$2" >&2 || status=$?
        [ "$status" = 1 ] || echo "diffoscope failed with status $status" >&2
    else
        cmp "$1" "$2" >&2 || true
        echo "diffoscope would show how (Debian/Ubuntu: apt-get install diffoscope-minimal)" >&2
    fi
    return 1
}

case $mode in
second)
    [ -f "$release/SHA256SUMS" ] || fail "$release holds no release: make it first" \
        "(cmake --build --preset release)"
    rm -rf "$first" "$second"
    mkdir -p "$first/probe" "$second/probe" "$second/probe-shuffled" "$second/out" \
        "$second/tmp" "$folder" "$under"
    chmod 755 "$work" "$second"
    touch "$first/probe/"{a,b,c,d,e,f,g,h} "$second/probe/"{a,b,c,d,e,f,g,h}
    programs "$jobs" "$first/programs"
    # The first set's conditions: those of this job, in which the release target made it.
    (cd "$source" && PROBE=$first/probe BUILD_ROOT=$source conditions) >"$first/conditions"
    cat >"$second/gitconfig" <<'EOF'
[core]
	autocrlf = true
	eol = crlf
[tar "tar.gz"]
	command = gzip -1
EOF
    # What the second build will vary, one name a line; what it cannot vary here, and what it
    # leaves out for a missing tool, with why, one "names: reason" a line.
    printf '%s\n' folder umask "time zone" autocrlf gzip home >"$second/planned"
    : >"$second/not-made"
    : >"$second/missing"
    inner=(env -u LC_ALL -u LC_CTYPE -u LC_NUMERIC -u LC_TIME -u LC_COLLATE -u LC_MONETARY
        -u LC_MESSAGES -u LC_PAPER -u LC_NAME -u LC_ADDRESS -u LC_TELEPHONE -u LC_MEASUREMENT
        -u LC_IDENTIFICATION TZ=Pacific/Kiritimati HOME=/nonexistent/second-build
        TMPDIR="$second/tmp" GIT_CONFIG_GLOBAL="$second/gitconfig" GIT_CONFIG_NOSYSTEM=1)
    # A Hungarian desktop's language, or, where the first build had it, another.
    if grep -q '^messages: .*érvénytelen' "$first/conditions"; then
        inner+=(LANG=C.UTF-8 LANGUAGE=)
        printf '%s\n' messages collation >>"$second/planned"
    elif [ "$(LC_ALL=hu_HU.UTF-8 locale charmap 2>/dev/null)" = UTF-8 ]; then
        inner+=(LANG=hu_HU.UTF-8 LANGUAGE=hu_HU:hu)
        printf '%s\n' messages collation >>"$second/planned"
        grep -q '^charmap: UTF-8$' "$first/conditions" || echo charmap >>"$second/planned"
    else
        inner+=(LANG=C.UTF-8)
        grep -q '^charmap: UTF-8$' "$first/conditions" || echo charmap >>"$second/planned"
        echo "messages, collation: the locale hu_HU.UTF-8 is not installed" \
            "(Debian/Ubuntu: apt-get install locales-all)" >>"$second/missing"
    fi
    if command -v faketime >/dev/null; then
        inner+=(faketime -f +400d)
        printf '%s\n' day year >>"$second/planned"
    else
        echo "day, year: faketime is not installed (Debian/Ubuntu: apt-get install faketime)" \
            >>"$second/missing"
    fi
    if [ "$(nproc)" -gt 1 ]; then
        cpu=$(LC_ALL=C taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
        inner+=(taskset -c "$cpu")
        echo CPUs >>"$second/planned"
    else
        echo "CPUs: the build has one CPU already" >>"$second/not-made"
    fi
    arch=$(uname -m) personality=()
    if setarch "$arch" --uname-2.6 true 2>/dev/null; then
        personality+=(--uname-2.6)
        echo kernel >>"$second/planned"
    else
        echo "kernel: setarch cannot change the kernel's version here" >>"$second/not-made"
    fi
    if grep -q '^address space: fixed$' "$first/conditions"; then
        echo "address space: this machine does not randomize it" >>"$second/not-made"
    elif setarch "$arch" -R true 2>/dev/null; then
        personality+=(-R)
        echo "address space" >>"$second/planned"
    else
        echo "address space: setarch cannot turn randomization off here" >>"$second/not-made"
    fi
    [ ${#personality[@]} = 0 ] || inner+=(setarch "$arch" "${personality[@]}")
    # The user, the host name and the file system: as root, the build runs as nobody, in
    # namespaces of its own; otherwise as the root of a user namespace, which may mount.
    as_root=no as_nobody=no namespaced=no ns=() builder=$(id -un)
    # shellcheck disable=SC2016 # for the shell in the namespaces
    probe_namespace='hostname probe && mount -t tmpfs tmpfs "$1"'
    if [ "$(id -u)" = 0 ]; then
        as_root=yes
        if setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups test -x "$second"; then
            as_nobody=yes
            echo user >>"$second/planned"
        else
            echo "user: nobody cannot reach $second" >>"$second/not-made"
        fi
        ns=(unshare --uts --mount)
    else
        ns=(unshare --user --map-root-user --uts --mount)
    fi
    if "${ns[@]}" sh -c "$probe_namespace" probe "$under" 2>/dev/null; then
        namespaced=yes
        [ "$as_root" = yes ] || echo user >>"$second/planned"
        printf '%s\n' host "file system" >>"$second/planned"
    else
        [ "$as_root" = yes ] || echo "user: it needs root, or user namespaces" >>"$second/not-made"
        echo "host, file system: $builder cannot make namespaces that mount here" \
            >>"$second/not-made"
        ns=()
    fi
    export -f build conditions second_inside unmount_all programs
    export source second folder under as_root as_nobody namespaced builder
    "${ns[@]}" bash -c 'second_inside "$@"' second_inside "${inner[@]}"
    ;;
variations)
    status=0
    while read -r name; do
        before=$(grep "^$name: " "$first/conditions") ||
            fail "the first build did not read its $name"
        after=$(grep "^$name: " "$second/out/conditions") ||
            fail "the second build did not read its $name"
        if [ "$before" = "$after" ]; then
            echo "NOT VARIED: $before in both builds" >&2
            status=1
        else
            echo "varied: $name: ${before#*: } -> ${after#*: }"
        fi
    done <"$second/planned"
    left_out=""
    while read -r line; do
        echo "not made: $line"
        left_out+="; ${line%%:*}"
    done < <(cat "$second/not-made" "$second/missing")
    [ "$status" = 0 ] || exit "$status"
    [ -z "$left_out" ] || skip "the second build left out ${left_out#; }"
    ;;
bytes)
    status=0
    for pair in "$release $second/out/set" "$first/programs $second/out/programs"; do
        read -r made again <<<"$pair"
        [ "$(ls "$made")" = "$(ls "$again")" ] ||
            fail "the two builds made different files:" $(ls "$made") "; and" $(ls "$again")
        for name in $(ls "$made"); do
            compare "$made/$name" "$again/$name" || status=1
        done
    done
    [ "$(ls "$first/programs" | wc -l)" = 3 ] || fail "the package jobs built no three programs"
    exit $status
    ;;
*)
    fail "no such test: $mode"
    ;;
esac
