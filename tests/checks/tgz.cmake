# Checks of a build on a machine without Debian's tools and gzip, where plain cpack makes a
# .tar.gz of the install tree: the build is made in a scratch folder, from SOURCE_DIR, with
# CPACK_SZEMELYI_SZAMOK_DEB_TOOLS (dpkg-shlibdeps) and GZIP_COMMAND set to OFF (find_program
# keeps OFF, where it would search again for a -NOTFOUND).
#   cmake -DCHECK=... -DSOURCE_DIR=... -DBUILD=SCRATCH [settings] -P tgz.cmake
#   build      configures, builds and packs it (the others' fixture)
#   configure  the configure said that it makes no .deb and compresses nothing
#   files      PACKAGE holds one folder, FOLDER, with exactly FILES: the install tree, its
#              manual pages and changelog uncompressed, and a program that runs
#   no-deb     cpack -G DEB fails with its reason, and no .deb is made
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

set(package "${BUILD}/${FOLDER}.tar.gz")
if(CHECK STREQUAL "build")
    file(REMOVE_RECURSE "${BUILD}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BUILD}"
                            -DBUILD_TESTING=OFF -DCPACK_SZEMELYI_SZAMOK_DEB_TOOLS=OFF
                            -DGZIP_COMMAND=OFF
        OUTPUT_FILE "${BUILD}.configure" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the configure failed (${BUILD}.configure)")
    endif()
    run(COMMAND "${CMAKE_COMMAND}" --build "${BUILD}")
    run(COMMAND "${CMAKE_CPACK_COMMAND}" WORKING_DIRECTORY "${BUILD}")

elseif(CHECK STREQUAL "configure")
    file(READ "${BUILD}.configure" output)
    foreach(line IN ITEMS
            "-- gzip not found: the manual pages and changelog are installed as they are"
            "-- dpkg or dpkg-shlibdeps not found: cpack makes a .tar.gz, not a .deb")
        string(FIND "${output}" "${line}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the configure did not say \"${line}\":\n${output}")
        endif()
    endforeach()

elseif(CHECK STREQUAL "files")
    scratch_directory(directory)
    run(COMMAND "${CMAKE_COMMAND}" -E tar xf "${package}" WORKING_DIRECTORY "${directory}")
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

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
message(STATUS "${CHECK}: right")
