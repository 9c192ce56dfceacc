# The checks of the RPM package -DPACKAGE, chosen by -DCHECK:
#   fields:    its header's fields are those of rpm.fields; its file name is its
#              header's name, version, release and architecture.
#   files:     its files and the package's own folder, their modes and owners,
#              are those that rpm.files lists.
#   bytes:     each file is the bytes that the build (-DBUILD, -DCONFIG) installs
#              with --strip, and no other.
#   requires:  exactly the dependencies that rpmbuild finds in the program:
#              the C and C++ runtimes and rpm's own features.
#   install:   rpm installs it into a scratch root, whose program prints
#              exactly what the program should, and erases it again.
#   hardening: hardening-check finds the packaged program hardened.
#   changelog: its %changelog is the newest entry of -DCHANGELOG, exactly.
#   rpmlint:   rpmlint, configured by rpmlint.toml, finds nothing but the
#              findings that the configuration accepts.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

require_program(RPM_COMMAND rpm rpm)
# rpm shows dates in the user's time zone (and language: common.cmake's locale speaks English,
# and can name the files of a folder outside ASCII).
set(ENV{TZ} UTC)
# rpm keeps a database in the home folder, and rpmlint a configuration: the
# check's own folder is theirs.
scratch_directory(home .home)
set(ENV{HOME} "${home}")
if(NOT EXISTS "${PACKAGE}")
    message(FATAL_ERROR "There is no ${PACKAGE}: make it first (cpack -G RPM in the build "
        "folder, or cmake --workflow --preset rpm).")
endif()

# query(VARIABLE FORMAT): the package's header, as rpm -qp --qf FORMAT shows it.
function(query variable format)
    capture(output COMMAND "${RPM_COMMAND}" -qp --qf "${format}" "${PACKAGE}")
    set(${variable} "${output}" PARENT_SCOPE)
endfunction()

# install_package(ROOT): installs the package into the scratch folder ROOT
# with a database of its own there, as any user can.
function(install_package root)
    run(COMMAND "${RPM_COMMAND}" --root "${root}" --dbpath /var/lib/rpm --nodeps -i "${PACKAGE}")
endfunction()

if(CHECK STREQUAL "fields")
    # rpmbuild names the file after the header.
    get_filename_component(file_name "${PACKAGE}" NAME)
    query(header_name "%{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}.rpm")
    if(NOT header_name STREQUAL file_name)
        message(SEND_ERROR "The package ${file_name} is named ${header_name} in its header")
    endif()
    capture(architecture COMMAND uname -m)
    string(STRIP "${architecture}" architecture)
    expected_file(expected "${CMAKE_CURRENT_LIST_DIR}/rpm.fields" ARCHITECTURE "${architecture}")
    # The tags are those that begin a line of rpm.fields, the values what follows them there.
    string(REGEX MATCHALL "(^|\n)[A-Z]+: " tags "${expected}")
    set(format "")
    foreach(tag IN LISTS tags)
        string(REGEX REPLACE "[^A-Z]" "" tag "${tag}")
        string(APPEND format "${tag}: %{${tag}}\n")
    endforeach()
    query(shown "${format}")
    if(NOT shown STREQUAL expected)
        message(FATAL_ERROR "rpm -qp --qf shows the header\n${shown}\nnot, as rpm.fields has "
            "it,\n${expected}")
    endif()

elseif(CHECK STREQUAL "files")
    query(files "[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILENAMES}\n]")
    string(REGEX REPLACE "\n$" "" files "${files}")
    string(REPLACE "\n" ";" files "${files}")
    check_listing("the files of ${PACKAGE}" files "${CMAKE_CURRENT_LIST_DIR}/rpm.files")

elseif(CHECK STREQUAL "bytes")
    scratch_directory(unpacked)
    require_program(RPM2CPIO_COMMAND rpm2cpio rpm)
    run(COMMAND "${RPM2CPIO_COMMAND}" "${PACKAGE}" OUTPUT_FILE "${unpacked}.cpio")
    extract("${unpacked}.cpio" "${unpacked}")
    scratch_directory(prefix .install)
    install_into("${prefix}" "${BUILD}" "${CONFIG}" --strip)
    installed_files(files)
    check_files("${unpacked}/usr" ${files})
    check_bytes("${unpacked}/usr" "${prefix}" ${files})

elseif(CHECK STREQUAL "requires")
    # rpm marks the libraries of a 64-bit program so.
    capture(machine COMMAND uname -m)
    if(machine MATCHES "64")
        set(bits "(64bit)")
    else()
        set(bits "")
    endif()
    set(libraries "libc\\.so\\.6" "libgcc_s\\.so\\.1" "libstdc\\+\\+\\.so\\.6")
    set(expected
        "libc.so.6()${bits}" "libgcc_s.so.1()${bits}" "libstdc++.so.6()${bits}"
        "rpmlib(CompressedFileNames) <= 3.0.4-1" "rpmlib(FileDigests) <= 4.6.0-1"
        "rpmlib(PayloadFilesHavePrefix) <= 4.0-1" "rtld(GNU_HASH)")
    capture(output COMMAND "${RPM_COMMAND}" -qp --requires "${PACKAGE}")
    string(REGEX REPLACE "\n$" "" output "${output}")
    string(REPLACE "\n" ";" requires "${output}")
    # The symbol versions that the program uses change with the toolchain;
    # each must be one of those libraries'.
    string(REPLACE ";" "|" library_pattern "${libraries}")
    string(REPLACE "(" "\\(" bits_pattern "${bits}")
    string(REPLACE ")" "\\)" bits_pattern "${bits_pattern}")
    set(unversioned "")
    foreach(requirement IN LISTS requires)
        if(NOT requirement MATCHES "^(${library_pattern})\\([A-Z]+_[0-9.]+\\)${bits_pattern}$")
            list(APPEND unversioned "${requirement}")
        endif()
    endforeach()
    list(SORT unversioned)
    list(SORT expected)
    if(NOT unversioned STREQUAL expected)
        string(REPLACE ";" "\n  " unversioned "${unversioned}")
        string(REPLACE ";" "\n  " expected "${expected}")
        message(FATAL_ERROR "The package requires\n  ${output}\nwhich beyond the libraries' "
            "symbol versions is\n  ${unversioned}\nnot\n  ${expected}")
    endif()

elseif(CHECK STREQUAL "install")
    scratch_directory(root)
    install_package("${root}")
    capture(installed COMMAND "${RPM_COMMAND}" --root "${root}" --dbpath /var/lib/rpm
        -q --qf "%{NAME}-%{VERSION}-%{RELEASE}" szemelyi-szamok)
    set(release "szemelyi-szamok-${changelog_version_written}-1")
    if(NOT installed STREQUAL release)
        message(FATAL_ERROR "rpm says that ${installed} is installed, not ${release}")
    endif()
    check_output("${linux_output}" "${root}/usr/bin/szemelyi_szamok")
    run(COMMAND "${RPM_COMMAND}" --root "${root}" --dbpath /var/lib/rpm -e szemelyi-szamok)
    # Erased, it leaves no file but rpm's database.
    file(GLOB_RECURSE left LIST_DIRECTORIES false "${root}/*")
    list(FILTER left EXCLUDE REGEX "/var/lib/rpm/[^/]*$")
    if(left)
        string(REPLACE ";" "\n  " left "${left}")
        message(FATAL_ERROR "Erased, the package left\n  ${left}")
    endif()

elseif(CHECK STREQUAL "hardening")
    scratch_directory(root)
    install_package("${root}")
    check_hardened("${root}/usr/bin/szemelyi_szamok")

elseif(CHECK STREQUAL "changelog")
    # The changelog's newest entry as RPM writes a %changelog, white space and all: a heading of
    # the trailer's day, name and address, then each item's first line with "- " for Debian's
    # "  * ", and the lines that continue it indented by two spaces, not four; rpm shows an
    # empty line after it.
    file(READ "${CHANGELOG}" text)
    string(FIND "${text}" "\n" heading_end)
    string(FIND "${text}" "\n -- " trailer_start)
    math(EXPR length "${trailer_start} - ${heading_end}")
    string(SUBSTRING "${text}" ${heading_end} ${length} items)
    string(SUBSTRING "${text}" ${trailer_start} -1 trailer)
    if(NOT trailer MATCHES "^\n -- ([^\n]*>)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
        message(FATAL_ERROR "${CHANGELOG}: no trailer with a date in the newest entry")
    endif()
    set(heading "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5}")
    string(APPEND heading " ${CMAKE_MATCH_1} - ${changelog_version_written}-1")
    string(REGEX REPLACE "\n\n+" "\n" items "${items}")
    string(REGEX REPLACE "\n$" "" items "${items}")
    string(REPLACE "\n  * " "\n- " items "${items}")
    string(REPLACE "\n    " "\n  " items "${items}")
    capture(shown COMMAND "${RPM_COMMAND}" -qp --changelog "${PACKAGE}")
    check_text("rpm -qp --changelog" "${shown}" "${heading}${items}\n\n")

elseif(CHECK STREQUAL "rpmlint")
    require_program(RPMLINT_COMMAND rpmlint rpmlint)
    execute_process(
        COMMAND "${RPMLINT_COMMAND}" -c "${CMAKE_CURRENT_LIST_DIR}/rpmlint.toml" "${PACKAGE}"
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    message("${output}")
    if(NOT status EQUAL 0 OR NOT output MATCHES "checked; 0 errors, 0 warnings")
        message(FATAL_ERROR "rpmlint (status ${status}) finds more than the accepted findings")
    endif()

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
