# Run by cpack before it packs (CPACK_PRE_BUILD_SCRIPTS) and after it makes
# each package (CPACK_POST_BUILD_SCRIPTS), before the normaliser, on the
# package in cpack's own folder.
#
# A package must hold exactly what the install put into its staging folder.
# CPack itself can silently make an empty one, with status 0: CPack 3.25 and
# 4.3 take the staging folder's path as a file pattern, so that under a
# folder named "rel[1]" they find no file to pack. Such a package is
# removed, and the package job fails, naming the cause.
#
# A .deb's Installed-Size is CPack's sum of the sizes that the file system
# gives the staged files and folders, which differ between file systems
# (a folder is 4096 bytes on ext4, a few dozen on tmpfs). It is set here,
# as dpkg-gencontrol counts it: each file's size in KiB, rounded up, and one
# KiB for each folder.

cmake_policy(VERSION 3.25...4.3)

# glob_escape(VARIABLE PATH): PATH as a file(GLOB) pattern matching just itself.
function(glob_escape variable path)
    string(REGEX REPLACE "([][*?])" "[\\1]" escaped "${path}")
    set(${variable} "${escaped}" PARENT_SCOPE)
endfunction()

# files_below(VARIABLE DIRECTORY): the files below DIRECTORY, relative to it.
function(files_below variable directory)
    glob_escape(pattern "${directory}")
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${directory}" "${pattern}/*")
    list(SORT files)
    set(${variable} "${files}" PARENT_SCOPE)
endfunction()

# refuse(PACKAGE MESSAGE...): removes the package, here and where cpack would
# copy it, and fails.
function(refuse package)
    get_filename_component(name "${package}" NAME)
    file(REMOVE "${package}" "${CPACK_PACKAGE_DIRECTORY}/${name}")
    string(CONCAT why ${ARGN})
    message(FATAL_ERROR "${name}: ${why}; no package was made.")
endfunction()

# Before cpack packs (CPACK_PRE_BUILD_SCRIPTS), the staged files and folders
# are written down, since cpack adds its own files to the staging folder.
set(record "${CPACK_TOPLEVEL_DIRECTORY}/staged.cmake")
if(NOT DEFINED CPACK_PACKAGE_FILES)
    glob_escape(pattern "${CPACK_TEMPORARY_DIRECTORY}")
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
        "${pattern}/*")
    list(SORT entries)
    set(staged "")
    set(staged_folders "")
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/${entry}"
                AND NOT IS_SYMLINK "${CPACK_TEMPORARY_DIRECTORY}/${entry}")
            list(APPEND staged_folders "${entry}")
        else()
            list(APPEND staged "${entry}")
        endif()
    endforeach()
    file(WRITE "${record}" "set(staged \"${staged}\")\nset(staged_folders \"${staged_folders}\")\n")
    return()
endif()
include("${record}")

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name "${package}" NAME)
    set(unpacked "${CPACK_TOPLEVEL_DIRECTORY}/unpacked")
    file(REMOVE_RECURSE "${unpacked}")
    file(MAKE_DIRECTORY "${unpacked}")
    if(package MATCHES "\\.deb$")
        file(ARCHIVE_EXTRACT INPUT "${package}" DESTINATION "${unpacked}/deb" PATTERNS "data.tar*")
        glob_escape(pattern "${unpacked}/deb")
        file(GLOB data "${pattern}/data.tar*")
        if(NOT data)
            refuse("${package}" "it has no data.tar member")
        endif()
        file(ARCHIVE_EXTRACT INPUT "${data}" DESTINATION "${unpacked}/root")
        set(root "${unpacked}/root")
    elseif(package MATCHES "\\.(zip|tar\\.gz|tgz|tar\\.xz|txz)$")
        file(ARCHIVE_EXTRACT INPUT "${package}" DESTINATION "${unpacked}/root")
        get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
        set(root "${unpacked}/root")
        if(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OR NOT DEFINED CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
            set(root "${root}/${top}")
        endif()
    else()
        continue()
    endif()
    files_below(packed "${root}")
    if(NOT staged)
        refuse("${package}" "the install put no file into ${CPACK_TEMPORARY_DIRECTORY}")
    endif()
    if(NOT packed STREQUAL staged)
        string(REPLACE ";" ", " staged_list "${staged}")
        string(REPLACE ";" ", " packed_list "${packed}")
        refuse("${package}" "it holds [${packed_list}], while the install staged [${staged_list}]. "
            "CPack finds no file to pack where the build folder's path holds a glob character "
            "([, ], * or ?): build in a folder whose path has none")
    endif()

    if(package MATCHES "\\.deb$")
        # dpkg-gencontrol's count: files in KiB rounded up, a KiB a folder.
        set(kib 0)
        foreach(file IN LISTS staged)
            file(SIZE "${CPACK_TEMPORARY_DIRECTORY}/${file}" size)
            math(EXPR kib "${kib} + (${size} + 1023) / 1024")
        endforeach()
        # The staged folders, and the package's top folder.
        list(LENGTH staged_folders folders)
        math(EXPR kib "${kib} + ${folders} + 1")
        # dpkg-deb unpacks the package with its modes and times, and packs
        # it again as dpkg-buildpackage would: owner root, members in the
        # order of their names, times clamped to SOURCE_DATE_EPOCH.
        find_program(DPKG_DEB_COMMAND dpkg-deb)
        find_program(TOUCH_COMMAND touch)
        if(NOT DPKG_DEB_COMMAND)
            refuse("${package}" "dpkg-deb, which sets its Installed-Size, was not found")
        endif()
        set(tree "${unpacked}/tree")
        execute_process(COMMAND "${DPKG_DEB_COMMAND}" --raw-extract "${package}" "${tree}"
            RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            refuse("${package}" "dpkg-deb could not unpack it")
        endif()
        file(READ "${tree}/DEBIAN/control" control)
        string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n"
            control "${control}")
        file(WRITE "${tree}/DEBIAN/control" "${control}")
        # What the unpacking made or changed takes the release's time too,
        # since the clamp leaves an earlier time as it is.
        if(NOT TOUCH_COMMAND)
            refuse("${package}" "touch, which gives its control file the release's time, was not found")
        endif()
        execute_process(COMMAND "${TOUCH_COMMAND}" -d "@$ENV{SOURCE_DATE_EPOCH}"
            "${tree}" "${tree}/DEBIAN" "${tree}/DEBIAN/control" RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            refuse("${package}" "touch could not give its files the release's time")
        endif()
        execute_process(
            COMMAND "${DPKG_DEB_COMMAND}" --root-owner-group -Zgzip -z9 --build "${tree}" "${package}"
            OUTPUT_QUIET RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            refuse("${package}" "dpkg-deb could not pack it again")
        endif()
    endif()
    file(REMOVE_RECURSE "${unpacked}")
endforeach()
