# Run by cpack after it has packed (CPACK_POST_BUILD_SCRIPTS): it finishes the package, checks
# what it holds, and only then puts it under its final name.
cmake_policy(VERSION 3.25...4.3)

# refuse(MESSAGE...): no package of this run is left, in cpack's folder or under its final name.
function(refuse)
    file(REMOVE ${cpacks} ${package} ${final}) # (those not set yet name nothing)
    message(FATAL_ERROR ${ARGN} "; no package was made.")
endfunction()

# run(WHAT COMMAND... [OUTPUT_FILE FILE]): runs the command, which must succeed and say nothing
# on standard error.
function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0 OR NOT error STREQUAL "")
        refuse("${what} failed (${status}): ${error}")
    endif()
endfunction()

set(staging "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${staging}/*")
# After packing, the one package (there are no components): until it is finished and checked,
# it is not where cpack looks for it, so that an error of this script leaves cpack nothing to
# copy to the final name. What the install staged is the staging folder less the files that
# CPack's DEB generator writes beside it (control, md5sums, the archives' members).
set(cpacks "${CPACK_PACKAGE_FILES}")
get_filename_component(name "${cpacks}" NAME)
set(package "${cpacks}.unfinished")
set(final "${CPACK_PACKAGE_DIRECTORY}/${name}")
file(RENAME "${cpacks}" "${package}")
file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE "${staging}" "${staging}/*")
list(LENGTH entries folders)
list(LENGTH staged files)
math(EXPR folders "${folders} - ${files}")
if(CPACK_GENERATOR STREQUAL "DEB")
    list(FILTER staged EXCLUDE REGEX "^[^/]+$")
endif()
set(unpacked "${CPACK_TOPLEVEL_DIRECTORY}/unpacked")
file(REMOVE_RECURSE "${unpacked}")
file(MAKE_DIRECTORY "${unpacked}")
set(root "${unpacked}/root")
if(name MATCHES "\\.deb$")
    # CPack's Installed-Size adds up the sizes that the file system gives the staged
    # folders, 4096 bytes on ext4 and a few dozen on tmpfs; dpkg-gencontrol counts each
    # file in KiB rounded up and a KiB for each folder, the top one too. dpkg-deb packs it
    # again as dpkg-buildpackage does: owner root, members in name order, times clamped
    # to SOURCE_DATE_EPOCH, and that time in the ar headers.
    math(EXPR kib "1 + ${folders}")
    foreach(file IN LISTS staged)
        file(SIZE "${staging}/${file}" size)
        math(EXPR kib "${kib} + (${size} + 1023) / 1024")
    endforeach()
    set(tree "${unpacked}/tree")
    run("dpkg-deb --raw-extract" dpkg-deb --raw-extract "${package}" "${tree}")
    file(READ "${tree}/DEBIAN/control" control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n"
        control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
    # What the unpacking made takes the release's time too, which the clamp leaves alone.
    run("touch" touch -d @$ENV{SOURCE_DATE_EPOCH} "${tree}" "${tree}/DEBIAN"
        "${tree}/DEBIAN/control")
    run("dpkg-deb --build" dpkg-deb --root-owner-group -Zgzip -z9 --build "${tree}"
        "${package}" OUTPUT_QUIET)
    run("dpkg-deb --extract" dpkg-deb --extract "${package}" "${root}")
elseif(name MATCHES "\\.rpm$")
    run("rpm2cpio" rpm2cpio "${package}" OUTPUT_FILE "${unpacked}/payload.cpio")
    file(ARCHIVE_EXTRACT INPUT "${unpacked}/payload.cpio" DESTINATION "${root}")
elseif(name MATCHES "\\.(zip|tar\\.gz)$")
    if(name MATCHES "\\.zip$")
        # CPack writes the builder's user into a zip, its times in local time and its
        # members in the order the folder lists them; strip-nondeterminism rewrites
        # them. A zip's time is an MS-DOS one, from 1980 on and local: the earliest that
        # is in 1980 in every time zone is 1980-01-01 12:01:00 UTC.
        if($ENV{SOURCE_DATE_EPOCH} LESS 315576060)
            set(ENV{SOURCE_DATE_EPOCH} 315576060)
        endif()
        set(ENV{TZ} UTC)
        run("strip-nondeterminism" "${STRIP_NONDETERMINISM_COMMAND}" --normalizers=+zip
            --type zip --timestamp $ENV{SOURCE_DATE_EPOCH} "${package}" OUTPUT_QUIET)
        # Read back: the members come in name order, and each one's local header holds
        # that time in UTC, little-endian: seconds / 2, minutes, hours; day, month, year.
        execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${package}"
            OUTPUT_VARIABLE members OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        string(REPLACE "\n" ";" members "${members}")
        set(sorted ${members})
        list(SORT sorted)
        string(TIMESTAMP fields "%Y;%m;%d;%H;%M;%S" UTC)
        list(POP_FRONT fields year month day hour minute second)
        math(EXPR dos "1 << 32 | (${hour} << 11 | ${minute} << 5 | ${second} / 2) << 16
            | (${year} - 1980) << 9 | ${month} << 5 | ${day}" OUTPUT_FORMAT HEXADECIMAL)
        string(REGEX REPLACE "^0x1(..)(..)(..)(..)$" "\\2\\1\\4\\3" dos "${dos}")
        file(READ "${package}" bytes HEX)
        string(REGEX MATCHALL "504b0304............(........)" headers "${bytes}")
        list(TRANSFORM headers REPLACE "^.*(........)$" "\\1")
        list(REMOVE_DUPLICATES headers)
        if(NOT headers STREQUAL dos OR NOT members STREQUAL sorted)
            refuse("strip-nondeterminism left ${name} with its members [${members}] and "
                "their MS-DOS times [${headers}], not in name order at ${dos}")
        endif()
    endif()
    file(ARCHIVE_EXTRACT INPUT "${package}" DESTINATION "${unpacked}")
    get_filename_component(top "${staging}" NAME)
    file(RENAME "${unpacked}/${top}" "${root}")
else()
    refuse("${name}: the project packs .deb, .rpm, .zip and .tar.gz packages only")
endif()
# What was packed must be exactly what the install staged, byte for byte.
file(GLOB_RECURSE packed LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
if(NOT staged OR NOT packed STREQUAL staged)
    refuse("${name} holds [${packed}], while the install staged [${staged}]")
endif()
foreach(file IN LISTS packed)
    file(SHA256 "${root}/${file}" sum)
    file(SHA256 "${staging}/${file}" staged_sum)
    if(NOT sum STREQUAL staged_sum)
        refuse("${name} holds ${file} with other bytes than the install staged")
    endif()
endforeach()
# Whole, it takes the final name, where cpack then finds the same bytes and writes none.
file(COPY_FILE "${package}" "${final}.partial")
file(RENAME "${final}.partial" "${final}")
file(RENAME "${package}" "${cpacks}")
