# Checks of the source tarball that the dist job makes.
#   cmake -DCHECK=... -DTARBALL=FILE.tar.gz -DNAME=folder -DSOURCE_DIR=...
#         [-DGIT=git] -P dist.cmake
#   files      the tarball holds one folder, NAME, with exactly the files
#              that git tracks in the commit checked out in SOURCE_DIR, each
#              the commit's bytes, and MANIFEST, which lists their SHA-256 sums
#   distcheck  the distcheck target of the build -DBUILD=DIR: the tarball,
#              unpacked, builds, passes its tests, installs the program and
#              its documents under the scratch prefix, and the installed
#              program writes the heading and the verdict
#   distribution  the same, built as a hardened distribution builds it: with its g++
#              (tests/compilers/g++-hardened) and warnings as errors
#   source-package  CPack's own source package (package_source), made with
#              -DCPACK=cpack -DBUILD=DIR into a scratch folder, holds what the
#              folder holds and git does not ignore, changes not yet committed
#              and all, with their bytes, and no .git and no build folder or link
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(NOT CHECK STREQUAL "source-package" AND NOT EXISTS "${TARBALL}")
    message(FATAL_ERROR "${TARBALL} was not made: build the dist target first")
endif()

# check_installed(): what distcheck installed under ${directory}/prefix, and what the installed
# program wrote when distcheck ran it.
function(check_installed)
    check_files("${directory}/prefix" bin/szemelyi_szamok
        share/man/man1/szemelyi_szamok.1.gz share/man/hu/man1/szemelyi_szamok.1.gz
        share/doc/szemelyi-szamok/README.md share/doc/szemelyi-szamok/changelog.gz)
    file(READ "${directory}/output" got HEX)
    string(HEX "${linux_output}" wanted)
    if(NOT got STREQUAL wanted)
        message(FATAL_ERROR "The installed program wrote the bytes ${got}, not ${wanted}")
    endif()
endfunction()

if(CHECK STREQUAL "files")
    scratch_directory(directory)
    run(COMMAND "${CMAKE_COMMAND}" -E tar xf "${TARBALL}" WORKING_DIRECTORY "${directory}")
    capture(tracked COMMAND "${GIT}" -C "${SOURCE_DIR}" -c core.quotePath=false
        ls-tree -r --name-only HEAD)
    string(REGEX REPLACE "\n$" "" tracked "${tracked}")
    string(REPLACE "\n" ";" tracked "${tracked}")
    set(members ${tracked} MANIFEST)
    list(TRANSFORM members PREPEND "${NAME}/")
    check_files("${directory}" ${members})
    # The commit's own bytes: a tarball left by an earlier commit, by a run
    # cut short or by one that packed the checkout's files, holds others.
    scratch_directory(commit .commit)
    run(COMMAND "${GIT}" -C "${SOURCE_DIR}" archive --format=tar "--output=${commit}/HEAD.tar"
        HEAD)
    file(ARCHIVE_EXTRACT INPUT "${commit}/HEAD.tar" DESTINATION "${commit}")
    check_bytes("${directory}/${NAME}" "${commit}" ${tracked})
    # MANIFEST as sha256sum writes it: a line for each other file, its
    # SHA-256 in lower-case hex, two spaces and its path, in the order of the
    # paths' bytes, each line ended by LF.
    list(SORT tracked)
    set(manifest "")
    foreach(path IN LISTS tracked)
        file(SHA256 "${commit}/${path}" sum)
        string(APPEND manifest "${sum}  ${path}\n")
    endforeach()
    file(READ "${directory}/${NAME}/MANIFEST" got HEX)
    string(HEX "${manifest}" wanted)
    if(NOT got STREQUAL wanted)
        file(READ "${directory}/${NAME}/MANIFEST" got)
        message(FATAL_ERROR "MANIFEST holds\n${got}\nand should hold\n${manifest}")
    endif()
    run(COMMAND sha256sum --check --strict --quiet MANIFEST
        WORKING_DIRECTORY "${directory}/${NAME}")
    list(LENGTH tracked count)
    message(STATUS "${count} files, exactly those that git tracks, with their bytes, and MANIFEST")

elseif(CHECK STREQUAL "distcheck")
    # The distcheck target, as a builder runs it; it unpacks into its own folder.
    run(COMMAND "${CMAKE_COMMAND}" --build "${BUILD}" --target distcheck)
    set(directory "${BUILD}/distcheck")
    check_installed()

elseif(CHECK STREQUAL "distribution")
    # A distribution builds with its own compiler, hardened, and its own flags: warnings as
    # errors, and the compile commands written down, which the tests read.
    scratch_directory(directory)
    run(COMMAND "${CMAKE_COMMAND}" -E env "CXX=${CMAKE_CURRENT_LIST_DIR}/../compilers/g++-hardened"
        CXXFLAGS=-Werror CMAKE_EXPORT_COMPILE_COMMANDS=ON
        "${CMAKE_COMMAND}" -DTARBALL=${TARBALL} -DNAME=${NAME} -DSCRATCH=${directory}
        -P "${CMAKE_CURRENT_LIST_DIR}/../../cmake/scripts/distcheck.cmake")
    check_installed()

elseif(CHECK STREQUAL "source-package")
    scratch_directory(directory)
    run(COMMAND "${CPACK}" --config "${BUILD}/CPackSourceConfig.cmake" -B "${directory}/out"
        OUTPUT_QUIET)
    run(COMMAND "${CMAKE_COMMAND}" -E tar xf "${directory}/out/${NAME}-Source.tar.gz"
        WORKING_DIRECTORY "${directory}")
    # The folder's files that the project's .gitignore does not name (the
    # builder's own ignored files are CPack's to pack): the commit's, less
    # those deleted since, and new ones. A build folder is none, even as a
    # link, which .gitignore's "/build*/" does not name.
    capture(listed COMMAND "${GIT}" -C "${SOURCE_DIR}" -c core.quotePath=false
        ls-files --cached --others --exclude-per-directory=.gitignore)
    capture(deleted COMMAND "${GIT}" -C "${SOURCE_DIR}" -c core.quotePath=false
        ls-files --deleted)
    foreach(list IN ITEMS listed deleted)
        string(REGEX REPLACE "\n$" "" ${list} "${${list}}")
        string(REPLACE "\n" ";" ${list} "${${list}}")
    endforeach()
    if(deleted)
        list(REMOVE_ITEM listed ${deleted})
    endif()
    list(FILTER listed EXCLUDE REGEX "^build[^/]*(/|$)")
    set(members ${listed})
    list(TRANSFORM members PREPEND "${NAME}-Source/")
    file(REMOVE_RECURSE "${directory}/out")
    check_files("${directory}" ${members})
    check_bytes("${directory}/${NAME}-Source" "${SOURCE_DIR}" ${listed})
    message(STATUS "package_source: the folder's files that git does not ignore, with their "
        "bytes, and no build folder")

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
