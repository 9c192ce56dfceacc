#!/usr/bin/env bash
# The reproducible job's tests (tests/checks/CMakeLists.txt registers them), one for each MODE:
#   tests/reproducible/check.sh MODE SOURCE WORK
# They build the release artefacts of the commit that is checked out in SOURCE (each package
# that a package preset makes, the source tarball, and the program that each package's build
# makes in its build folder) in clones under WORK:
#   first        builds them, and fails unless every kind of artefact is there
#   second       builds them again, changed in every way that this machine allows
#   variations   reads each change back from inside the two builds: one that did not take
#                effect fails; what could not be made here is named, and skips the test
#   bytes        the two builds made the same files, byte for byte (diffoscope shows a difference)
#   glob-folder  under a folder "rel[1]", cpack refuses every package, and the tarball is the
#                same as the first build's
# Only the first build runs its jobs' checks of what each artefact holds (its listing);
# the other two are checked by giving the same bytes.
#
# The second build differs from the first in: the folder (a space and letters outside ASCII in
# its path), the umask, the language as a Hungarian desktop sets it (LANG and LANGUAGE: the
# charmap, the messages, the collation), the time zone, the time (400 days later, with
# faketime), the builder's git configuration (core.autocrlf, core.eol, tar.tar.gz.command), the
# home folder, one CPU, the kernel's version (setarch --uname-2.6), address space randomization
# (which the first build runs without), the order in which folders list (disorderfs) and, in
# namespaces of its own, the host name, the file system (a tmpfs) and the user: nobody when
# run as root, and otherwise the root of a user namespace. A change left out, for a missing
# tool or for what this machine or user cannot do, skips the variations test, which
# SZEMELYI_SZAMOK_NO_SKIP makes a failure.
#
# Debian 12's reprotest, tried here on the same four presets' builds with its null server,
# does the two builds, but reads none of its variations back, so that one that does not take
# effect passes; its two folders are const_build_path and build-experiment-1, and a temporary
# folder with a space stops it before it builds (its testbed protocol splits the path); it
# varies neither the git configuration, nor the file system, nor the user without sudo, which
# is not installed here; its fileordering fails the build outright as a user who cannot open
# /dev/fuse; it sets LC_ALL where a desktop sets LANG; it copies the tree rather than cloning
# it; and the "rel[1]" case is none of its. Its kernel, ASLR and home variations are made here.
set -euo pipefail
mode=$1 source=$2 work=$3
first=$work/first second=$work/second
# The second build's clone is seen in the folder that the variation names, through disorderfs
# where it can be, with what lies beneath in "underneath"; rpmbuild cannot work in a folder
# whose path has a space, so the .rpm is built beside it.
folder="$second/Letöltések mappa" under=$second/underneath rpm_folder=$second/rpm
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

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

# What every build of the artefacts needs, with the Debian package that has it.
for need in git:git dpkg-shlibdeps:dpkg-dev rpmbuild:rpm strip-nondeterminism:strip-nondeterminism \
    i686-w64-mingw32-g++-posix:g++-mingw-w64-i686-posix; do
    command -v "${need%%:*}" >/dev/null ||
        skip "${need%%:*} is not installed (Debian/Ubuntu: apt-get install ${need#*:})"
done
case $work in
*[][*?\ ]*) fail "$work has a space or a glob character in its path, where rpmbuild and CPack" \
    "cannot work: build in another folder" ;;
esac

# package_jobs: the package presets of the clone that is the working folder.
package_jobs() {
    set -euo pipefail
    LC_ALL=C cmake --list-presets=package | sed -n 's/^  "\([^"]*\)".*/\1/p'
}

# job_presets JOB: sets settings to what the configure preset JOB, which the package preset of
# that name packs, is configured with here, and checks to the test preset of its product's
# checks. The zip is the windows job's, whose tests of the program under Wine are that job's own.
job_presets() {
    settings=()
    checks=$1
    if [ "$1" = windows ]; then
        settings=(-DSZEMELYI_SZAMOK_TESTS=ZIP)
        checks=windows-zip
    fi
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

# build OUT [holds]: makes the artefacts in the clone that is the working folder, with its
# presets, into OUT/artefacts, and writes its conditions to OUT/conditions; with "holds", it
# runs each job's checks of what its artefact holds. RPM_FOLDER is where the .rpm is built
# when the clone's path has a space.
build() {
    set -euo pipefail
    local out=$1 holds=${2:-} jobs job folder
    conditions >"$out/conditions"
    jobs=$(package_jobs)
    for job in $jobs dist; do
        local settings checks
        job_presets "$job"
        folder=build/$job
        if [[ $job = rpm && $PWD = *" "* ]]; then
            folder=$RPM_FOLDER
            cmake --preset rpm -B "$folder"
            cmake --build "$folder" --config Release
            # In the locale that the package presets give cpack.
            (cd "$folder" && LC_ALL=C.UTF-8 cpack -G RPM -C Release)
        else
            cmake --preset "$job" "${settings[@]}"
            cmake --build --preset "$job"
            [ "$job" = dist ] || cpack --preset "$job"
        fi
        [ -z "$holds" ] || ctest --preset "$checks" -R 'ThoseOfItsListing$|^Dist\.HoldsExactly'
        find "$folder" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.rpm' -o -name '*.zip' \
            -o -name '*.tar.gz' \) -exec cp -t "$out/artefacts" {} +
        for program in "$folder"/szemelyi_szamok "$folder"/szemelyi_szamok.exe; do
            [ ! -f "$program" ] || cp "$program" "$out/artefacts/$job-${program##*/}"
        done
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
    export PROBE=$second/probe RPM_FOLDER=$rpm_folder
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
        mount -t tmpfs -o mode=0755 tmpfs "$rpm_folder"
    fi
    GIT_CONFIG_GLOBAL=$second/gitconfig GIT_CONFIG_NOSYSTEM=1 git clone -q "$source" "$base/src"
    if [ "$as_nobody" = yes ]; then
        chown -R nobody:"$(id -g nobody)" "$base" "$rpm_folder" "$second/out" "$second/tmp"
        run=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    fi
    if [ "$shuffle" = yes ]; then
        disorderfs --quiet --shuffle-dirents=yes "${multi_user[@]}" "$under" "$folder"
    fi
    cd "$folder/src"
    (umask 077 && exec "${run[@]}" "$@" bash -c 'build "$@"' build "$second/out")
}

# compare FIRST OTHER: fails, naming what differs, unless the two files are the same bytes.
compare() {
    if cmp -s "$1" "$2"; then
        echo "same: ${2#"$work"/}"
        return 0
    fi
    echo "DIFFERENT: ${2#"$work"/} is not ${1#"$work"/}" >&2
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
first)
    rm -rf "$first"
    umask 022
    mkdir -p "$first/home" "$first/tmp" "$first/probe" "$first/out/artefacts"
    touch "$first/probe/"{a,b,c,d,e,f,g,h}
    # Neither the builder's git configuration nor the system's, which the second build sets.
    git=(GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1)
    # A folder whose path has letters outside ASCII, and the C locale: the packages come only
    # because the package presets run cpack in a UTF-8 locale.
    env "${git[@]}" git clone -q "$source" "$first/forrás"
    fixed=()
    if setarch "$(uname -m)" -R true 2>/dev/null; then
        fixed=(setarch "$(uname -m)" -R)
    fi
    export -f build conditions package_jobs job_presets
    # Debug information, through which the build's folder would reach the program's build-id,
    # which stripping keeps, in both builds.
    (cd "$first/forrás" && env "${git[@]}" LC_ALL=C TZ=UTC HOME="$first/home" TMPDIR="$first/tmp" \
        CXXFLAGS=-g PROBE="$first/probe" BUILD_ROOT="$first" "${fixed[@]}" \
        bash -c 'build "$@"' build "$first/out" holds)
    status=0
    for kind in .deb .rpm -win32.zip .tar.gz deb-szemelyi_szamok rpm-szemelyi_szamok \
        windows-szemelyi_szamok.exe; do
        compgen -G "$first/out/artefacts/*$kind" >/dev/null ||
            { echo "the first build made no *$kind" >&2 && status=1; }
    done
    ls "$first/out/artefacts"
    exit $status
    ;;
second)
    rm -rf "$second"
    umask 022
    mkdir -p "$second/probe" "$second/probe-shuffled" "$second/out/artefacts" "$second/tmp" \
        "$folder" "$under" "$rpm_folder"
    chmod 755 "$work"
    touch "$second/probe/"{a,b,c,d,e,f,g,h}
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
        TMPDIR="$second/tmp" GIT_CONFIG_GLOBAL="$second/gitconfig" GIT_CONFIG_NOSYSTEM=1
        CXXFLAGS=-g)
    if [ "$(LC_ALL=hu_HU.UTF-8 locale charmap 2>/dev/null)" = UTF-8 ]; then
        inner+=(LANG=hu_HU.UTF-8 LANGUAGE=hu_HU:hu:fr)
        printf '%s\n' charmap messages collation >>"$second/planned"
    else
        inner+=(LANG=C.UTF-8)
        echo charmap >>"$second/planned"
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
    arch=$(uname -m)
    if setarch "$arch" --uname-2.6 true 2>/dev/null; then
        inner+=(setarch "$arch" --uname-2.6)
        echo kernel >>"$second/planned"
    else
        echo "kernel: setarch cannot change the kernel's version here" >>"$second/not-made"
    fi
    if [ "$(</proc/sys/kernel/randomize_va_space)" = 0 ]; then
        echo "address space: this machine does not randomize it" >>"$second/not-made"
    elif setarch "$arch" -R true 2>/dev/null; then
        echo "address space" >>"$second/planned"
    else
        echo "address space: setarch cannot turn randomization off here," \
            "for the first build" >>"$second/not-made"
    fi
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
    export -f build conditions package_jobs job_presets second_inside unmount_all
    export source second folder under rpm_folder as_root as_nobody namespaced builder
    "${ns[@]}" bash -c 'second_inside "$@"' second_inside "${inner[@]}"
    ;;
variations)
    status=0
    while read -r name; do
        before=$(grep "^$name: " "$first/out/conditions") ||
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
    cd "$first/out/artefacts"
    made=(*)
    cd "$second/out/artefacts"
    again=(*)
    if [ "${made[*]}" != "${again[*]}" ]; then
        echo "the two builds made different artefacts: ${made[*]}; and ${again[*]}" >&2
        status=1
    fi
    for name in "${made[@]}"; do
        [ ! -e "$second/out/artefacts/$name" ] ||
            compare "$first/out/artefacts/$name" "$second/out/artefacts/$name" || status=1
    done
    exit $status
    ;;
glob-folder)
    rel="$work/rel[1]"
    rm -rf "$rel"
    mkdir -p "$rel/tmp"
    git clone -q "$source" "$rel/src"
    cd "$rel/src"
    export TMPDIR=$rel/tmp CXXFLAGS=-g
    cmake --preset dist
    cmake --build --preset dist
    jobs=$(package_jobs)
    [ -n "$jobs" ] || fail "no package presets in $rel/src"
    # cpack refuses before it installs, so the packages' presets need no build.
    for job in $jobs; do
        job_presets "$job"
        cmake --preset "$job" "${settings[@]}"
        if cpack --preset "$job" >"$rel/$job.log" 2>&1; then
            cat "$rel/$job.log"
            fail "cpack made the $job package under $rel"
        fi
        said=$(tr -s ' \n' ' ' <"$rel/$job.log")
        if [[ $said != *"in its path as a file pattern"* ]]; then
            cat "$rel/$job.log"
            fail "cpack refused the $job package under $rel, but not for the glob characters"
        fi
        left=$(find "build/$job" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.rpm' \
            -o -name '*.zip' \))
        [ -z "$left" ] || fail "under $rel, cpack left $left"
        echo "refused under rel[1]: the $job package, for the glob characters, and none is left"
    done
    status=0
    for tarball in build/dist/*.tar.gz; do
        compare "$first/out/artefacts/${tarball##*/}" "$PWD/$tarball" || status=1
    done
    exit $status
    ;;
*)
    fail "no such test: $mode"
    ;;
esac
