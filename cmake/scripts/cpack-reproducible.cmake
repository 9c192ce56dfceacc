# Run by cpack before and after it makes each package (CPACK_PRE_BUILD_SCRIPTS
# and CPACK_POST_BUILD_SCRIPTS, CMake 3.19 or newer), so that the package does
# not depend on who made it, with what umask, in what time zone, or on the
# order in which the file system lists a folder.

if(NOT DEFINED CPACK_PACKAGE_FILES)
    # Before: install gives the files their modes, but the folders that it and
    # cpack make get theirs from the umask.
    file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
    foreach(path IN ITEMS "${CPACK_TEMPORARY_DIRECTORY}" LISTS staged)
        if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
            file(CHMOD "${path}" DIRECTORY_PERMISSIONS
                OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
    # The other generators give every entry the release's time themselves;
    # rpmbuild takes the files' own times, and would only bring those after
    # the release's down to it.
    if(CPACK_GENERATOR STREQUAL "RPM" AND staged)
        execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${staged}
            RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "touch could not give the staged files the release's time")
        endif()
    endif()
    return()
endif()

# After: CPack writes the builder's user into a zip, the zip's times in local
# time and its files in the order the folder listed them, and the members of
# a .deb with modes from the umask. Debian's strip-nondeterminism rewrites
# exactly those, in place, from the time stamp of the release.
find_program(STRIP_NONDETERMINISM_COMMAND strip-nondeterminism)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.zip$")
        set(type zip)
    elseif(package MATCHES "\\.deb$")
        set(type ar)
    else()
        continue()
    endif()
    get_filename_component(name "${package}" NAME)
    if(NOT STRIP_NONDETERMINISM_COMMAND)
        message(STATUS "strip-nondeterminism not found: ${name} holds this build's user, umask "
            "and time zone (Debian/Ubuntu: apt-get install strip-nondeterminism)")
        continue()
    endif()
    set(ENV{TZ} UTC)
    execute_process(
        COMMAND "${STRIP_NONDETERMINISM_COMMAND}" --normalizers=+${type} --type ${type}
                --timestamp $ENV{SOURCE_DATE_EPOCH} "${package}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "strip-nondeterminism failed on ${name}")
    endif()
endforeach()
