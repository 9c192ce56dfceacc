# Run by cpack after it packs (CPACK_POST_BUILD_SCRIPTS), for what two builds of one commit
# would otherwise make differently.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.zip$")
        # CPack puts the members in the order in which the folder lists them.
        execute_process(COMMAND strip-nondeterminism --type zip
            --timestamp $ENV{SOURCE_DATE_EPOCH} "${package}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    # CPack's Installed-Size adds up the sizes that the file system gives the folders, 4096 bytes
    # each on ext4 and a few dozen on tmpfs, and its folders have the modes that the builder's
    # umask gave them. dpkg-deb builds the package again with the size counted as
    # dpkg-gencontrol counts it, each file in KiB rounded up and one KiB for each folder, the
    # top one too, and with the folders' modes as dpkg-buildpackage makes them.
    set(tree "${CPACK_TOPLEVEL_DIRECTORY}/unpacked")
    file(REMOVE_RECURSE "${tree}")
    # Unpacked with the modes that CPack gave the files, whatever the builder's umask.
    execute_process(COMMAND sh -c "umask 022 && exec dpkg-deb --raw-extract \"$0\" \"$1\""
        "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${tree}/*")
    list(FILTER entries EXCLUDE REGEX "^${tree}/DEBIAN(/|$)")
    set(kib 1)
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY "${entry}")
            file(CHMOD "${entry}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
            set(size 1024)
        else()
            file(SIZE "${entry}" size)
        endif()
        math(EXPR kib "${kib} + (${size} + 1023) / 1024")
    endforeach()
    file(READ "${tree}/DEBIAN/control" control)
    # The control file ends at its last field, as CMake 4 writes it; CMake 3.25 adds an empty line.
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n+" "\nInstalled-Size: ${kib}\n" control
        "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build "${tree}" "${package}"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
