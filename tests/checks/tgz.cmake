# Checks of a build made without Debian's tools and gzip (DPKG_COMMAND,
# DPKG_SHLIBDEPS_COMMAND and GZIP_COMMAND set to OFF, which find_program
# keeps, where it would search again for a -NOTFOUND), where plain cpack
# makes a .tar.gz.
#   cmake -DCHECK=... -DBUILD=DIR [settings] -P tgz.cmake
#   files      PACKAGE holds one folder, FOLDER, with exactly FILES: the
#              install tree, its manual page and changelog uncompressed
#   no-deb     cpack -G DEB fails with its reason, and no .deb is made
#   configure  the configure says that it makes no .deb and compresses
#              nothing (configured anew, from SOURCE_DIR, in a scratch folder)
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(CHECK STREQUAL "files")
    if(NOT EXISTS "${PACKAGE}")
        message(FATAL_ERROR "${PACKAGE} was not made: run the package step first (cpack)")
    endif()
    scratch_directory(directory)
    run(COMMAND "${CMAKE_COMMAND}" -E tar xf "${PACKAGE}" WORKING_DIRECTORY "${directory}")
    string(REPLACE "," ";" files "${FILES}")
    list(TRANSFORM files PREPEND "${FOLDER}/")
    check_files("${directory}" ${files})
    check_output("${linux_output}" "${directory}/${FOLDER}/bin/szemelyi_szamok")

elseif(CHECK STREQUAL "no-deb")
    execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" -G DEB WORKING_DIRECTORY "${BUILD}"
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    if(status EQUAL 0)
        message(FATAL_ERROR "cpack -G DEB succeeded without dpkg:\n${output}")
    endif()
    if(NOT output MATCHES "needs dpkg and dpkg-shlibdeps")
        message(FATAL_ERROR "cpack -G DEB failed without saying why:\n${output}")
    endif()
    glob_escape(pattern "${BUILD}")
    file(GLOB debs "${pattern}/*.deb")
    if(debs)
        message(FATAL_ERROR "a .deb was made without dpkg: ${debs}")
    endif()

elseif(CHECK STREQUAL "configure")
    scratch_directory(directory)
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${directory}"
                            -DBUILD_TESTING=OFF -DDPKG_COMMAND=OFF
                            -DDPKG_SHLIBDEPS_COMMAND=OFF -DGZIP_COMMAND=OFF
        OUTPUT_VARIABLE output RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the configure failed:\n${output}")
    endif()
    foreach(line IN ITEMS
            "-- gzip not found: the manual page and the changelog are installed uncompressed"
            "-- dpkg or dpkg-shlibdeps not found: cpack makes a .tar.gz, not a .deb")
        string(FIND "${output}" "${line}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the configure did not say \"${line}\":\n${output}")
        endif()
    endforeach()

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
message(STATUS "${CHECK}: right")
