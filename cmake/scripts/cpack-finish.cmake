# Run by cpack after it has packed (CPACK_POST_BUILD_SCRIPTS): it finishes the package, and only
# then puts it under its final name.
cmake_policy(VERSION 3.25...4.3)

# After packing, the one package (there are no components): until it is finished, it is not
# where cpack looks for it, so that an error of this script leaves cpack nothing to copy to the
# final name.
set(cpacks "${CPACK_PACKAGE_FILES}")
get_filename_component(name "${cpacks}" NAME)
set(package "${cpacks}.unfinished")
set(final "${CPACK_PACKAGE_DIRECTORY}/${name}")

# refuse(MESSAGE...): the package of this run goes; what an earlier run left under the final
# name stays, since this run did not make it.
function(refuse)
    file(REMOVE "${package}")
    message(FATAL_ERROR ${ARGN} "; no package was made.")
endfunction()

# run(WHAT COMMAND...): runs the command, which must succeed and say nothing on standard error;
# what it writes on standard output is then in ${output}.
function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
        ERROR_VARIABLE error)
    if(NOT status EQUAL 0 OR NOT error STREQUAL "")
        refuse("${what} failed (${status}): ${error}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

file(RENAME "${cpacks}" "${package}")
if(name MATCHES "\\.deb$")
    # CPack's Installed-Size adds up the sizes that the file system gives the staged folders,
    # 4096 bytes on ext4 and a few dozen on tmpfs; dpkg-gencontrol counts each file in KiB
    # rounded up and a KiB for each folder, the top one too. The files at the top of the
    # staging folder are those that CPack's DEB generator writes beside the install.
    set(kib 1)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
        "${CPACK_TEMPORARY_DIRECTORY}/*")
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/${entry}")
            math(EXPR kib "${kib} + 1")
        elseif(entry MATCHES "/")
            file(SIZE "${CPACK_TEMPORARY_DIRECTORY}/${entry}" size)
            math(EXPR kib "${kib} + (${size} + 1023) / 1024")
        endif()
    endforeach()
    # dpkg-deb packs it again as dpkg-buildpackage does: owner root, members in name order,
    # times clamped to SOURCE_DATE_EPOCH, and that time in the ar headers. The control file
    # ends at its last field, as CMake 4.3 writes it; CMake 3.25 adds an empty line.
    set(tree "${CPACK_TOPLEVEL_DIRECTORY}/unpacked")
    file(REMOVE_RECURSE "${tree}")
    run("dpkg-deb --raw-extract" dpkg-deb --raw-extract "${package}" "${tree}")
    file(READ "${tree}/DEBIAN/control" control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n+" "\nInstalled-Size: ${kib}\n"
        control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
    run("dpkg-deb --build" dpkg-deb --root-owner-group -Zgzip -z9 --build "${tree}"
        "${package}")
elseif(name MATCHES "\\.zip$")
    # CPack writes the builder's user into a zip, its times in local time and its members in
    # the order the folder lists them; strip-nondeterminism rewrites them.
    run("strip-nondeterminism" "${STRIP_NONDETERMINISM_COMMAND}" --normalizers=+zip
        --type zip --timestamp $ENV{SOURCE_DATE_EPOCH} "${package}")
endif()
# Whole, it takes the final name, where cpack then finds the same bytes and writes none.
file(COPY_FILE "${package}" "${final}.partial")
file(RENAME "${final}.partial" "${final}")
file(RENAME "${package}" "${cpacks}")
