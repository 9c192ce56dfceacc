# Checks of the Debian package that the deb job makes.
#   cmake -DCHECK=... -DPACKAGE=FILE.deb -DFILES=a,b,... [settings] -P deb.cmake
# FILES are the files that the install puts under its prefix; the package
# holds them under /usr. The checks:
#   files      its members, their modes and owners, are those that LISTING
#              (deb.files) lists
#   bytes      each file is the bytes that the build (BUILD, CONFIG) installs
#              with --strip, at the release's time RELEASE_TIME
#   maintainer a build configured with README's Maintainer gives it the package
#   control    the control file is EXPECTED (deb.control), with the version of
#              CHANGELOG's first line, and the Maintainer MAINTAINER where the
#              builder configured one (the cache entry, empty by default)
#   md5sums    md5sums lists every file with its right sum, and no other
#   runs       the packaged program writes exactly the heading and verdict
#   hardening-check
#              hardening-check finds every feature of the packaged program
#   lintian    lintian finds nothing, not even at the info level
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(NOT EXISTS "${PACKAGE}")
    message(FATAL_ERROR "${PACKAGE} was not made: run the package step first (cpack -G DEB)")
endif()
require_program(DPKG_DEB dpkg-deb dpkg)
string(REPLACE "," ";" files "${FILES}")
list(TRANSFORM files PREPEND usr/ OUTPUT_VARIABLE packaged_files)

# unpacked(VARIABLE): the package's files, unpacked into a scratch folder.
function(unpacked variable)
    scratch_directory(directory)
    run(COMMAND "${DPKG_DEB}" -x "${PACKAGE}" "${directory}")
    set(${variable} "${directory}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "files")
    require_program(TAR tar tar)
    # tar -tv: MODE OWNER/GROUP SIZE DATE TIME ./PATH, one entry a line.
    capture(listing COMMAND "${DPKG_DEB}" --fsys-tarfile "${PACKAGE}"
                    COMMAND "${TAR}" -tv --numeric-owner)
    string(REGEX REPLACE "\n$" "" listing "${listing}")
    string(REPLACE "\n" ";" members "${listing}")
    list(TRANSFORM members REPLACE "^([^ ]+ [^ ]+) +[0-9]+ [^ ]+ [^ ]+ " "\\1 ")
    check_listing("the members of ${PACKAGE}" members "${LISTING}")

elseif(CHECK STREQUAL "bytes")
    unpacked(directory)
    set(ENV{SOURCE_DATE_EPOCH} ${RELEASE_TIME})
    scratch_directory(prefix .install)
    install_into("${prefix}" "${BUILD}" "${CONFIG}" --strip)
    check_bytes("${directory}/usr" "${prefix}" ${files})

elseif(CHECK STREQUAL "maintainer")
    # The builder's Maintainer, as README sets it, from the configure to the package's settings.
    set(maintainer "Jane Doe <jane@example.org>")
    configure_alone(build "-DCPACK_DEBIAN_PACKAGE_MAINTAINER=${maintainer}")
    include("${build}/CPackConfig.cmake")
    if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL maintainer)
        message(FATAL_ERROR "configured with the Maintainer ${maintainer}, the package would "
            "have ${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
    endif()

elseif(CHECK STREQUAL "control")
    capture(control COMMAND "${DPKG_DEB}" --info "${PACKAGE}" control)
    require_program(DPKG dpkg dpkg)
    capture(architecture COMMAND "${DPKG}" --print-architecture)
    string(STRIP "${architecture}" architecture)
    changelog_version(version "${CHANGELOG}")
    # What the installed files take, counted as dpkg-gencontrol counts it,
    # from the package's own list of its members: each file in KiB rounded
    # up, and a KiB for every other member, the top folder "./" included.
    # The file system that the package was made on must not matter.
    require_program(TAR tar tar)
    capture(listing COMMAND "${DPKG_DEB}" --fsys-tarfile "${PACKAGE}" COMMAND "${TAR}" -tv)
    string(REGEX REPLACE "\n$" "" listing "${listing}")
    string(REPLACE "\n" ";" entries "${listing}")
    set(installed_size 0)
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^-[^ ]+ [^ ]+ +([0-9]+) ")
            math(EXPR installed_size "${installed_size} + (${CMAKE_MATCH_1} + 1023) / 1024")
        else()
            math(EXPR installed_size "${installed_size} + 1")
        endif()
    endforeach()
    expected_file(expected "${EXPECTED}" ARCHITECTURE "${architecture}" VERSION "${version}"
        INSTALLED_SIZE "${installed_size}")
    # The builder's Maintainer, where the configure was given one, takes the project's place.
    if(NOT MAINTAINER STREQUAL "")
        string(REGEX REPLACE "\nMaintainer: [^\n]*" "\nMaintainer: ${MAINTAINER}" expected
            "${expected}")
    endif()
    # The C and C++ runtimes' versions that dpkg-shlibdeps finds change with the toolchain.
    string(REGEX REPLACE "\\(>= [0-9][0-9.]*\\)" "(>= @FOUND@)" shown "${control}")
    if(NOT shown STREQUAL expected)
        message(FATAL_ERROR "the control file is\n${control}\nnot, as ${EXPECTED} has it,\n"
            "${expected}")
    endif()
    message(STATUS "the control file is right")

elseif(CHECK STREQUAL "md5sums")
    unpacked(directory)
    scratch_directory(control .control)
    file(REMOVE_RECURSE "${control}")
    run(COMMAND "${DPKG_DEB}" --control "${PACKAGE}" "${control}")
    file(STRINGS "${control}/md5sums" lines)
    set(listed "")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
            message(FATAL_ERROR "md5sums has the line \"${line}\"")
        endif()
        file(MD5 "${directory}/${CMAKE_MATCH_2}" sum)
        if(NOT sum STREQUAL CMAKE_MATCH_1)
            message(FATAL_ERROR "md5sums gives ${CMAKE_MATCH_2} the sum ${CMAKE_MATCH_1}, not ${sum}")
        endif()
        list(APPEND listed "${CMAKE_MATCH_2}")
    endforeach()
    check_same("the files that md5sums lists" listed packaged_files)
    message(STATUS "md5sums is right for every file")

elseif(CHECK STREQUAL "runs")
    unpacked(directory)
    check_output("${linux_output}" "${directory}/usr/bin/szemelyi_szamok")
    message(STATUS "the packaged program writes the heading and the verdict")

elseif(CHECK STREQUAL "hardening-check")
    unpacked(directory)
    check_hardened("${directory}/usr/bin/szemelyi_szamok")

elseif(CHECK STREQUAL "lintian")
    require_program(LINTIAN lintian lintian)
    run(COMMAND "${LINTIAN}" --display-info --fail-on error,warning,info "${PACKAGE}")

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
