# Run by cpack before and after it makes each package (CPACK_PRE_BUILD_SCRIPTS
# and CPACK_POST_BUILD_SCRIPTS, CMake 3.19 or newer), so that the package does
# not depend on who made it, with what umask, in what time zone, or on the
# order in which the file system lists a folder.

# The policies of the build, which cpack does not set: find_program takes
# only a program that can be run (CMP0109).
cmake_policy(VERSION 3.25...4.3)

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
# exactly those, in place, from the time stamp of the release; where it is
# missing, cpack-config.cmake has warned, or stopped a release job. A package
# that it fails on is removed, so that cpack makes none.
find_program(STRIP_NONDETERMINISM_COMMAND strip-nondeterminism)
if(NOT STRIP_NONDETERMINISM_COMMAND)
    return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name "${package}" NAME)
    set(timestamp $ENV{SOURCE_DATE_EPOCH})
    if(package MATCHES "\\.zip$")
        set(type zip)
        # A zip's times are MS-DOS times, from 1980 on and in local time: the
        # earliest that is in 1980 in every time zone is 1980-01-01 12:01:00
        # UTC, which strip-nondeterminism (after Archive::Zip) puts in place
        # of an earlier one. Said and done here, so as not to hang on its
        # version; the .exe inside keeps the release time in its header.
        if(timestamp LESS 315576060)
            message(STATUS "${name}: its members are dated 1980-01-01 12:01:00 UTC, the "
                "earliest time a zip holds in every time zone, and not ${timestamp}")
            set(timestamp 315576060)
        endif()
    elseif(package MATCHES "\\.deb$")
        set(type ar)
    else()
        continue()
    endif()
    set(ENV{TZ} UTC)
    execute_process(
        COMMAND "${STRIP_NONDETERMINISM_COMMAND}" --normalizers=+${type} --type ${type}
                --timestamp ${timestamp} "${package}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        file(REMOVE ${CPACK_PACKAGE_FILES})
        message(FATAL_ERROR "strip-nondeterminism failed on ${name}, which is removed")
    endif()
endforeach()
