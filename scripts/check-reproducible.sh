#!/usr/bin/env bash
# Builds the release artefacts of the commit that is checked out (each
# package that a release preset makes, and the source tarball) twice, from
# two clones, and fails unless the two builds give the same bytes. Each build
# checks with its jobs' own tests that every artefact holds its files.
#
# The second build differs from the first in every way this machine allows,
# and each difference is read back from inside that build, so that one that
# did not take effect fails the check: the folder (a space and letters
# outside ASCII in its path), the umask, the locale, the time zone, the time
# (a day later, with faketime), the builder's git configuration
# (core.autocrlf, core.eol, tar.tar.gz.command), one CPU, the order in which folders list (disorderfs) and,
# when run as root, the user (nobody), the host name and the file system (a
# tmpfs), in namespaces of its own. rpmbuild cannot work in a folder whose
# path has a space, so there the .rpm is built beside it, without one.
#
# A third clone, under a folder named "rel[1]", makes the tarball, which must
# be the same, and must be refused the packages, which CPack cannot make there.
#   scripts/check-reproducible.sh
set -euo pipefail
top=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
scratch=$(mktemp -d)
chmod 755 "$scratch"
if [[ $scratch == *[][*?\ ]* ]]; then
    echo "the scratch folder $scratch has a space or a glob character in its path;" \
        "set TMPDIR to a folder without them" >&2
    rm -rf "$scratch"
    exit 1
fi
trap 'cd / && for m in "$scratch/second/Letöltések mappa" "$scratch/probe-shuffled"; do
    fusermount -u -q "$m" 2>/dev/null || true; done && rm -rf "$scratch"' EXIT
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# conditions: what a build runs under, one line each, for the two to compare.
conditions() {
    echo "folder: $PWD"
    echo "umask: $(umask)"
    echo "charmap: $(locale charmap 2>/dev/null)"
    echo "time zone: $(date +%z)"
    echo "day: $(($(date +%s) / 86400))"
    echo "autocrlf: $(git config core.autocrlf || true)"
    echo "gzip: $(git config tar.tar.gz.command || true)"
    echo "CXXFLAGS: ${CXXFLAGS:-}"
    echo "CPUs: $(nproc)"
    echo "folders listed: $(ls -U "$PROBE" | tr '\n' ' ')"
    echo "user: $(id -un)"
    echo "host: $(uname -n)"
    echo "file system: $(stat -f -c %T "$BUILD_ROOT")"
}

# build DIR: makes the artefacts in the clone at DIR with the presets, checks
# their files with the jobs' tests, and copies them to DIR/../artefacts.
build() {
    set -euo pipefail
    cd "$1"
    conditions >../conditions
    mkdir ../artefacts
    local jobs job
    # Every package preset's but tgz's, a stand-in where Debian's tools are
    # missing that no release ships.
    jobs=$(cmake --list-presets=package | sed -n 's/^  "\([^"]*\)".*/\1/p' | grep -vx tgz)
    for job in $jobs dist; do
        if [[ $job = rpm && $PWD = *" "* ]]; then
            # rpmbuild cannot work in a folder whose path has a space.
            local folder=$RPM_FOLDER
            cmake --preset rpm -B "$folder" && cmake --build "$folder"
            (cd "$folder" && cpack -G RPM)
            ctest --test-dir "$folder" -R '\.Holds' --no-tests=error
        else
            local folder=build/$job
            cmake --preset "$job" && cmake --build --preset "$job"
            [ "$job" = dist ] || cpack --preset "$job"
            ctest --preset "$job" -R '\.Holds'
        fi
        find "$folder" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.rpm' -o -name '*.zip' \
            -o -name '*.tar.gz' \) -exec cp {} ../artefacts/ \;
    done
}
export -f build conditions
# PROBE is read to see the order of a folder's entries, BUILD_ROOT to see the
# file system under the build (below disorderfs, where it is used).
export scratch PROBE="$scratch/probe" BUILD_ROOT="$scratch/first" RPM_FOLDER="$scratch/second/rpm"

# A folder whose entries disorderfs must list in another order than ext4 or
# tmpfs does: it is read in both builds.
mkdir "$scratch/probe"
touch "$scratch/probe/"{a,b,c,d,e,f,g,h}

mkdir -p "$scratch/first"
git clone -q "$top" "$scratch/first/src"
# Both builds keep debug information, through which the build's folder would
# reach the program's build-id, which stripping keeps.
export CXXFLAGS=-g
echo "first build: umask 022, LC_ALL=C, TZ=UTC, CXXFLAGS=-g, as $(id -un)"
(umask 022 && LC_ALL=C TZ=UTC bash -c 'build "$1"' build "$scratch/first/src") \
    >"$scratch/first.log" 2>&1 || { cat "$scratch/first.log" >&2; exit 1; }

# The second build: its git configuration, then what is changed around it.
cat >"$scratch/gitconfig" <<'EOF'
[core]
	autocrlf = true
	eol = crlf
[tar "tar.gz"]
	command = gzip -1
EOF
locale=C.UTF-8
for candidate in hu_HU.utf8 fr_FR.utf8; do
    if locale -a 2>/dev/null | grep -qx "$candidate"; then
        locale=$candidate
        break
    fi
done
planned=(folder umask charmap "time zone" autocrlf gzip)
inner=(env "GIT_CONFIG_GLOBAL=$scratch/gitconfig" "LC_ALL=$locale" TZ=Pacific/Kiritimati)
if command -v faketime >/dev/null; then
    inner+=(faketime -f +1d)
    planned+=(day)
fi
if command -v taskset >/dev/null && [ "$(nproc)" -gt 1 ]; then
    inner+=(taskset -c 0)
    planned+=(CPUs)
fi
as_root=no
if [ "$(id -u)" -eq 0 ] && unshare --uts --mount true 2>/dev/null; then
    as_root=yes
    planned+=(user host "file system")
fi
shuffle=no
if command -v disorderfs >/dev/null && [ -w /dev/fuse ]; then
    shuffle=yes
    planned+=("folders listed")
fi
echo "second build: differs in ${planned[*]}"

# second: builds in "$scratch/second/Letöltések mappa": a clone on a tmpfs
# where it may, seen there through disorderfs where it can.
second() {
    set -euo pipefail
    local work="$scratch/second/Letöltések mappa" under
    under=$work
    [ "$shuffle" = no ] || under="$scratch/second/underneath"
    mkdir -p "$work" "$under" "$RPM_FOLDER"
    if [ "$as_root" = yes ]; then
        hostname second-builder
        mount -t tmpfs -o mode=0755 tmpfs "$under"
        mount -t tmpfs -o mode=0755 tmpfs "$RPM_FOLDER"
    fi
    GIT_CONFIG_GLOBAL="$scratch/gitconfig" git clone -q "$top" "$under/src"
    export BUILD_ROOT="$under"
    if [ "$shuffle" = yes ]; then
        mkdir "$scratch/probe-shuffled"
        disorderfs --quiet --shuffle-dirents=yes --multi-user=yes "$under" "$work"
        disorderfs --quiet --shuffle-dirents=yes --multi-user=yes "$scratch/probe" "$scratch/probe-shuffled"
        export PROBE="$scratch/probe-shuffled"
    fi
    local run=("$@")
    if [ "$as_root" = yes ]; then
        chown -R nobody "$scratch/second" "$scratch/gitconfig"
        run=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env "HOME=$work" "${run[@]}")
    fi
    (umask 077 && "${run[@]}" bash -c 'build "$1"' build "$work/src")
    cp -r "$work/artefacts" "$work/conditions" "$scratch/second/"
    if [ "$shuffle" = yes ]; then
        fusermount -u "$work"
        fusermount -u "$scratch/probe-shuffled"
    fi
}
export -f second
export top as_root shuffle
namespaces=()
[ "$as_root" = no ] || namespaces=(unshare --uts --mount)
"${namespaces[@]}" bash -c 'second "$@"' second "${inner[@]}" >"$scratch/second.log" 2>&1 ||
    { cat "$scratch/second.log" >&2; exit 1; }

# The third: a folder that CPack cannot pack from.
third="$scratch/rel[1]/src"
mkdir -p "$scratch/rel[1]"
git clone -q "$top" "$third"
(
    cd "$third"
    cmake --preset dist && cmake --build --preset dist
    cmake --preset deb && cmake --build --preset deb
    if cpack --preset deb >../cpack.log 2>&1; then
        echo "cpack made a package in $third" >&2
        exit 1
    fi
    tr -s ' \n' ' ' <../cpack.log | grep -q "in its path as a file pattern"
    ! ls build/deb/*.deb 2>/dev/null
) >"$scratch/third.log" 2>&1 || { cat "$scratch/third.log" >&2; exit 1; }
echo "under rel[1]: the packages are refused with their reason, and none is left"
mkdir "$scratch/third"
cp "$third"/build/dist/*.tar.gz "$scratch/third/"

status=0
for kind in .deb .rpm -win32.zip .tar.gz; do
    if ! ls "$scratch/first/artefacts/"*"$kind" >/dev/null 2>&1; then
        echo "the first build made no *$kind" >&2
        status=1
    fi
done
for variation in "${planned[@]}"; do
    before=$(grep "^$variation: " "$scratch/first/conditions")
    after=$(grep "^$variation: " "$scratch/second/conditions")
    if [ "$before" = "$after" ]; then
        echo "NOT VARIED: $before in both builds" >&2
        status=1
    else
        echo "varied: ${before#*: } -> ${after#*: }"
    fi
done
for other in "$scratch"/second/artefacts/* "$scratch"/third/*; do
    name=$(basename "$other")
    first="$scratch/first/artefacts/$name"
    if cmp -s "$first" "$other"; then
        echo "same: $name (${other#"$scratch"/})"
    else
        echo "DIFFERENT: $name (${other#"$scratch"/})" >&2
        if command -v diffoscope >/dev/null; then
            diffoscope "$first" "$other" >&2 || true
        fi
        status=1
    fi
done
if [ "$(ls "$scratch/first/artefacts")" != "$(ls "$scratch/second/artefacts")" ]; then
    echo "the two builds made different artefacts" >&2
    status=1
fi
exit $status
