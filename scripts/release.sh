#!/bin/sh
# Makes a release's set from the source tarball that the dist target made:
#   release.sh TARBALL RELEASE_DIR WORK
# The tarball is unpacked in WORK, a folder of the build's own, where the deb, rpm and windows
# jobs build with their own presets; RELEASE_DIR then holds the tarball, the three packages and
# SHA256SUMS. An earlier set there goes first, and nothing else: the release's check fails
# where RELEASE_DIR holds more than the set.
set -eu
tarball=$1 out=$2 work=$3
rm -rf "$work"
mkdir -p "$out" "$work"
rm -f "$out"/SHA256SUMS "$out"/*.tar.gz "$out"/*.deb "$out"/*.rpm "$out"/*.zip
cp "$tarball" "$out"
tar -xzf "$tarball" -C "$work"
cd "$work/$(basename "$tarball" .tar.gz)"
# The zip's job registers only the zip's checks: its tests under Wine are the windows job's.
cmake --preset deb
cmake --preset rpm
cmake --preset windows -DSZEMELYI_SZAMOK_CHECKS=zip
for job in deb rpm windows; do
    cmake --build --preset $job
done
cp build/deb/*.deb build/rpm/*.rpm build/windows/*.zip "$out"
cd "$out"
sha256sum -- * >"$work/SHA256SUMS"
mv "$work/SHA256SUMS" .
