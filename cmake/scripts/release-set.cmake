# Makes a release's whole set in OUT from the commit checked out in SOURCE, never from the
# working tree: the source tarball, as dist makes it, and from that tarball, unpacked in
# OUT/work, the .deb, the .rpm and the Windows zip, each made by its own job's presets and
# packed into OUT; then SHA256SUMS over the four, as sha256sum writes it. Where a tool that the
# set needs is missing, it says which and makes nothing; a run that stops on the way leaves no
# SHA256SUMS. Run by the release target as
#   cmake -DGIT=... -DGZIP=... -DSOURCE=... -DNAME=... -DOUT=... -DCPACK=... -P release-set.cmake
cmake_minimum_required(VERSION 3.25)

# What the set needs beyond what dist needs, each with the Debian packages that have it: the
# packages' tools, the cross compiler, and Wine, which runs the zip's program for its checks.
set(needs
    dpkg-shlibdeps dpkg-dev
    rpmbuild rpm
    i686-w64-mingw32-g++-posix g++-mingw-w64-i686-posix
    strip-nondeterminism strip-nondeterminism
    wine "wine wine32:i386")
set(missing "")
set(packages "")
while(needs)
    list(POP_FRONT needs program package)
    find_program(found ${program} NO_CACHE)
    if(NOT found)
        list(APPEND missing ${program})
        list(APPEND packages ${package})
    endif()
    unset(found)
endwhile()
if(missing)
    list(JOIN missing ", " missing)
    list(JOIN packages " " packages)
    message(FATAL_ERROR " release: the set needs ${missing}, which this machine lacks \
(Debian/Ubuntu: apt-get install ${packages}); no artefact was made")
endif()

# run(COMMAND...): runs it in the unpacked tree; its failure stops the release. The build of
# each job is a make of its own, not one of the make that runs this.
function(run)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=MAKEFLAGS --unset=MFLAGS
        --unset=MAKELEVEL ${ARGN} WORKING_DIRECTORY "${OUT}/work/${NAME}"
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# An earlier set goes first, so that no part of it passes for this one's.
file(GLOB earlier LIST_DIRECTORIES false "${OUT}/*.tar.gz" "${OUT}/*.deb" "${OUT}/*.rpm"
    "${OUT}/*.zip")
file(REMOVE "${OUT}/SHA256SUMS" ${earlier})
set(tarball "${OUT}/${NAME}.tar.gz")
execute_process(COMMAND "${CMAKE_COMMAND}" -DGIT=${GIT} -DGZIP=${GZIP} -DSOURCE=${SOURCE}
    -DNAME=${NAME} -DTARBALL=${tarball} -P "${CMAKE_CURRENT_LIST_DIR}/dist.cmake"
    COMMAND_ERROR_IS_FATAL ANY)
# By tar: CMake's own unpacks nothing into a folder outside ASCII in the C locale.
file(REMOVE_RECURSE "${OUT}/work")
file(MAKE_DIRECTORY "${OUT}/work")
execute_process(COMMAND tar -xzf "${tarball}" WORKING_DIRECTORY "${OUT}/work"
    COMMAND_ERROR_IS_FATAL ANY)

# Each package's job, as its presets build it, packing into OUT; the Windows build makes the
# program for the zip alone (its tests under Wine are the windows job's).
foreach(job IN ITEMS deb rpm windows)
    set(settings "")
    if(job STREQUAL "windows")
        set(settings -DSZEMELYI_SZAMOK_TESTS=ZIP)
    endif()
    run("${CMAKE_COMMAND}" --preset ${job} "-DCPACK_PACKAGE_DIRECTORY=${OUT}" ${settings})
    run("${CMAKE_COMMAND}" --build --preset ${job})
    run("${CPACK}" --preset ${job})
endforeach()

file(GLOB made RELATIVE "${OUT}" "${OUT}/*.tar.gz" "${OUT}/*.deb" "${OUT}/*.rpm" "${OUT}/*.zip")
list(SORT made)
execute_process(COMMAND sha256sum -- ${made} WORKING_DIRECTORY "${OUT}"
    OUTPUT_FILE "${OUT}/SHA256SUMS.partial" COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${OUT}/SHA256SUMS.partial" "${OUT}/SHA256SUMS")
list(JOIN made ", " made)
message(STATUS "release: in ${OUT}, ${made} and SHA256SUMS")
