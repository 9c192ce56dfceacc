# What stops cpack, and leaves no package: it makes the GENERATOR's package
# of the build's CPackConfig.cmake once more, into a scratch folder. Run with
# -DCPACK=... -DCONFIG=... -DGENERATOR=DEB|ZIP and -DCHECK= one of
#   bad-epoch           a SOURCE_DATE_EPOCH that is no whole number
#   failing-normalizer  a strip-nondeterminism that fails on the package
#   glob-folder         a folder whose path holds a glob character, "rel[1]"
#   non-ascii-folder    a folder whose path has letters outside ASCII, in the
#                       C locale
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

scratch_directory(scratch)

# cpack_refuses(SAYS [NAME=VALUE...]): cpack, with these settings of the
# environment, fails, says SAYS (a regular expression), and leaves no
# package anywhere in its folder.
function(cpack_refuses says)
    if(NOT DEFINED out_name)
        set(out_name out)
    endif()
    set(out "${scratch}/${out_name}")
    file(REMOVE_RECURSE "${out}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env ${ARGN}
                "${CPACK}" -G ${GENERATOR} --config "${CONFIG}" -B "${out}"
        OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
    string(REGEX REPLACE "[ \n]+" " " error "${error}")
    if(status EQUAL 0 OR NOT error MATCHES "${says}")
        message(FATAL_ERROR "cpack -G ${GENERATOR} with ${ARGN} gave status ${status} and "
            "said ${error}, not \"${says}\"")
    endif()
    glob_escape(pattern "${out}")
    file(GLOB_RECURSE packages "${pattern}/*.deb" "${pattern}/*.zip" "${pattern}/*.rpm")
    if(packages)
        message(FATAL_ERROR "cpack -G ${GENERATOR} with ${ARGN} failed, and left ${packages}")
    endif()
endfunction()

if(CHECK STREQUAL "bad-epoch")
    foreach(epoch abc "" -1 1.5)
        cpack_refuses("SOURCE_DATE_EPOCH is \"${epoch}\", not a whole number"
            "SOURCE_DATE_EPOCH=${epoch}")
    endforeach()
elseif(CHECK STREQUAL "failing-normalizer")
    if(CMAKE_HOST_WIN32)
        skip("the strip-nondeterminism that fails is a shell script")
    endif()
    file(WRITE "${scratch}/bin/strip-nondeterminism" "#!/bin/sh\nexit 1\n")
    file(CHMOD "${scratch}/bin/strip-nondeterminism" PERMISSIONS OWNER_READ OWNER_EXECUTE)
    cpack_refuses("strip-nondeterminism failed on [^ ]+, which is removed"
        "PATH=${scratch}/bin:$ENV{PATH}")
elseif(CHECK STREQUAL "glob-folder")
    set(out_name "rel[1]")
    cpack_refuses("takes the '\\[', '\\]', '\\*' or '\\?' in its path as a file pattern")
elseif(CHECK STREQUAL "non-ascii-folder")
    set(out_name "Letöltések")
    cpack_refuses("its path has letters outside ASCII, which only a UTF-8 locale can name"
        LC_ALL=C)
else()
    message(FATAL_ERROR "CHECK is bad-epoch, failing-normalizer, glob-folder or "
        "non-ascii-folder, not \"${CHECK}\"")
endif()
