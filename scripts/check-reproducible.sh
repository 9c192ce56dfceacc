#!/usr/bin/env bash
# Builds the release artefacts of the commit that is checked out (the .deb,
# the Windows zip and the source tarball) twice, from two clones, and fails
# unless the two builds are the same byte for byte. The second build differs
# from the first in every way this machine allows: the folder (with a space
# in it), the umask, the locale, the time zone, the time (a day later, with
# faketime), the order in which folders list (disorderfs) and, when run as
# root, the user.
#   scripts/check-reproducible.sh
set -euo pipefail
top=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
scratch=$(mktemp -d)
chmod 755 "$scratch"
mounted=
cleanup() {
    cd /
    [ -z "$mounted" ] || fusermount -u "$mounted" 2>/dev/null || fusermount3 -u "$mounted"
    rm -rf "$scratch"
}
trap cleanup EXIT

# build DIR: makes the three artefacts in a clone at DIR, with the presets
# that the README gives, and copies them to DIR/../artefacts.
build() {
    (
        cd "$1" &&
            cmake --workflow --preset deb &&
            cmake --workflow --preset zip &&
            cmake --preset dist &&
            cmake --build build/dist --target dist &&
            mkdir -p ../artefacts &&
            cp build/deb/*.deb build/zip/*.zip build/dist/*.tar.gz ../artefacts/
    ) >"$1.log" 2>&1 || {
        cat "$1.log" >&2
        echo "the build in $1 failed" >&2
        return 1
    }
}

mkdir -p "$scratch/first" "$scratch/second build"
git clone -q "$top" "$scratch/first/src"
git clone -q "$top" "$scratch/second build/src"

echo "first build: umask 022, LC_ALL=C, TZ=UTC, as $(id -un)"
(umask 022 && LC_ALL=C TZ=UTC build "$scratch/first/src")

# The second build, changed wherever this machine allows it.
locale=C.UTF-8
for candidate in hu_HU.utf8 fr_FR.utf8; do
    if locale -a 2>/dev/null | grep -qx "$candidate"; then
        locale=$candidate
        break
    fi
done
second=("env" "LC_ALL=$locale" "TZ=Pacific/Kiritimati")
said="umask 077, LC_ALL=$locale, TZ=Pacific/Kiritimati, in a folder with a space"
if command -v faketime >/dev/null; then
    second+=(faketime -f +1d)
    said+=", a day later"
fi
work="$scratch/second build"
if command -v disorderfs >/dev/null && [ -w /dev/fuse ]; then
    mkdir "$scratch/second shuffled"
    disorderfs --quiet --shuffle-dirents=yes --multi-user=yes "$work" "$scratch/second shuffled"
    mounted="$scratch/second shuffled"
    work=$mounted
    said+=", folders listed in shuffled order"
fi
if [ "$(id -u)" -eq 0 ]; then
    chown -R "nobody:$(id -g nobody)" "$scratch/second build"
    second=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups
        env "HOME=$scratch/second build" "${second[@]}")
    said+=", as nobody"
fi
echo "second build: $said"
export -f build
(umask 077 && "${second[@]}" bash -c 'build "$1"' build "$work/src")

status=0
for first in "$scratch/first/artefacts"/*; do
    name=$(basename "$first")
    if cmp -s "$first" "$work/artefacts/$name"; then
        echo "same: $name"
    else
        echo "DIFFERENT: $name" >&2
        if command -v diffoscope >/dev/null; then
            diffoscope "$first" "$work/artefacts/$name" >&2 || true
        fi
        status=1
    fi
done
exit $status
