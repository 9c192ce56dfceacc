# Checks of the Debian package that the deb job makes.
#   cmake -DCHECK=... -DPACKAGE=FILE.deb [settings] -P deb.cmake
# The checks:
#   files      its members, their modes and owners, are those that deb.files lists
#   bytes      each file is the bytes that the build (BUILD, CONFIG) installs
#              with --strip
#   control    the control file is deb.control, with the Installed-Size that
#              dpkg-gencontrol counts
#   md5sums    md5sums lists every file with its right sum, and no other
#   runs       the packaged program writes exactly the heading and verdict
#   hardening-check
#              hardening-check finds every feature of the packaged program
#   lintian    lintian finds nothing, not even at the info level
#   licence    the copyright file says, as README and the RPM package do, that
#              there is no licence yet
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(NOT EXISTS "${PACKAGE}")
    message(FATAL_ERROR "${PACKAGE} was not made: run the package step first (cpack -G DEB)")
endif()
require_program(DPKG_DEB dpkg-deb dpkg)
installed_files(files)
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
    check_listing("the members of ${PACKAGE}" members "${CMAKE_CURRENT_LIST_DIR}/deb.files")

elseif(CHECK STREQUAL "bytes")
    unpacked(directory)
    scratch_directory(prefix .install)
    install_into("${prefix}" "${BUILD}" "${CONFIG}" --strip)
    check_bytes("${directory}/usr" "${prefix}" ${files})

elseif(CHECK STREQUAL "control")
    capture(control COMMAND "${DPKG_DEB}" --info "${PACKAGE}" control)
    require_program(DPKG dpkg dpkg)
    capture(architecture COMMAND "${DPKG}" --print-architecture)
    string(STRIP "${architecture}" architecture)
    # What the installed files take, as Debian's own dpkg-gencontrol counts it on the unpacked
    # package, whatever file system the package was made on.
    require_program(DPKG_GENCONTROL dpkg-gencontrol dpkg-dev)
    unpacked(directory)
    scratch_directory(source .source)
    file(WRITE "${source}/debian/control" "Source: szemelyi-szamok\nMaintainer: x <x@x.org>\n\n"
        "Package: szemelyi-szamok\nArchitecture: any\nDescription: x\n x\n")
    file(COPY_FILE "${CHANGELOG}" "${source}/debian/changelog")
    capture(counted COMMAND "${DPKG_GENCONTROL}" "-P${directory}" -O
        WORKING_DIRECTORY "${source}" ERROR_QUIET)
    string(REGEX MATCH "\nInstalled-Size: ([0-9]+)\n" installed_size "${counted}")
    set(installed_size "${CMAKE_MATCH_1}")
    expected_file(expected "${CMAKE_CURRENT_LIST_DIR}/deb.control" ARCHITECTURE "${architecture}"
        INSTALLED_SIZE "${installed_size}")
    # The C and C++ runtimes' versions that dpkg-shlibdeps finds change with the toolchain.
    string(REGEX REPLACE "\\(>= [0-9][0-9.]*\\)" "(>= @FOUND@)" shown "${control}")
    if(NOT shown STREQUAL expected)
        message(FATAL_ERROR "the control file is\n${control}\nnot, as deb.control has it,\n"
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
            message(FATAL_ERROR "md5sums gives ${CMAKE_MATCH_2} the sum ${CMAKE_MATCH_1}, "
                "not ${sum}")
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

elseif(CHECK STREQUAL "licence")
    unpacked(directory)
    file(READ "${directory}/usr/share/doc/szemelyi-szamok/copyright" copyright)
    if(NOT copyright MATCHES "\nLicense: none\n No licence has been chosen for szemelyi-szamok yet")
        message(FATAL_ERROR "the copyright file does not say that there is no licence yet:\n"
            "${copyright}")
    endif()
    file(READ "${SOURCE_DIR}/README.md" readme)
    string(REGEX REPLACE "[ \n]+" " " readme "${readme}")
    if(NOT readme MATCHES "## Licence The project has no licence yet")
        message(FATAL_ERROR "README.md's Licence does not say that there is no licence yet")
    endif()

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
