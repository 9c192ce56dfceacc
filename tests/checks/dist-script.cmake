# The source tarball, made by the dist target's own script into a scratch
# folder. Run with -DCHECK= one of
#   git-configuration   the same bytes whatever the builder's git configuration,
#                       every member dated with the release time, modes 0644/0755
#   failed-run          a failed run leaves the earlier tarball as it was
#   outside-a-checkout  outside a git checkout, it says what makes the source package
# and -DGIT=... -DGZIP=... -DSOURCE=... -DNAME=... -DRELEASE_TIME=..., as the
# dist target has them.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

scratch_directory(scratch)
get_filename_component(script "${CMAKE_CURRENT_LIST_DIR}/../../cmake/scripts/dist.cmake" ABSOLUTE)

# dist(TARBALL STATUS ERROR [NAME=VALUE...]): runs the dist script with no
# SOURCE_DATE_EPOCH but these settings of the environment, on the source
# folder SOURCE or dist_source, with the gzip GZIP or dist_gzip.
function(dist tarball status error)
    if(NOT DEFINED dist_source)
        set(dist_source "${SOURCE}")
    endif()
    if(NOT DEFINED dist_gzip)
        set(dist_gzip "${GZIP}")
    endif()
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env --unset=SOURCE_DATE_EPOCH ${ARGN}
                "${CMAKE_COMMAND}" -DGIT=${GIT} -DGZIP=${dist_gzip} -DSOURCE=${dist_source}
                -DNAME=${NAME} -DTARBALL=${tarball} -DRELEASE_TIME=${RELEASE_TIME}
                -DOBJECTS=${scratch}/objects -P "${script}"
        RESULT_VARIABLE result ERROR_VARIABLE err)
    set(${status} "${result}" PARENT_SCOPE)
    set(${error} "${err}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "git-configuration")
    if(NOT EXISTS "${SOURCE}/.git")
        skip("${SOURCE} is no git checkout")
    endif()
    # The checkout's own configuration is the builder's too, but this check
    # does not write into it; the global one is replaced, the system's left out.
    file(WRITE "${scratch}/plain.gitconfig" "")
    file(WRITE "${scratch}/builder.gitconfig" "[core]
	autocrlf = true
	eol = crlf
[tar]
	umask = 0077
[tar \"tar.gz\"]
	command = gzip -1 -c
[commit]
	gpgSign = true
[i18n]
	commitEncoding = ISO-8859-2
[user]
	name = Someone Else
	email = someone@example.org
")
    foreach(config plain builder)
        dist("${scratch}/${config}.tar.gz" status error GIT_CONFIG_NOSYSTEM=1
            "GIT_CONFIG_GLOBAL=${scratch}/${config}.gitconfig")
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "dist failed with the ${config} git configuration: ${error}")
        endif()
    endforeach()
    file(SHA256 "${scratch}/plain.tar.gz" plain)
    file(SHA256 "${scratch}/builder.tar.gz" builder)
    if(NOT plain STREQUAL builder)
        message(FATAL_ERROR "The tarball made with core.autocrlf=true, core.eol=crlf, "
            "tar.umask=0077, a tar.tar.gz.command and commit.gpgSign is not the plain one")
    endif()

    # Every member is dated with the release time, and is 0644, 0755 or a
    # folder 0755 of root's, as `cmake -E tar tv` lists them.
    file(ARCHIVE_EXTRACT INPUT "${scratch}/plain.tar.gz" DESTINATION "${scratch}/unpacked")
    glob_escape(pattern "${scratch}/unpacked")
    file(GLOB_RECURSE members LIST_DIRECTORIES true "${pattern}/*")
    foreach(member IN LISTS members)
        file(TIMESTAMP "${member}" time "%s" UTC)
        if(NOT time STREQUAL RELEASE_TIME)
            message(FATAL_ERROR "${member} is dated ${time}, not ${RELEASE_TIME}")
        endif()
    endforeach()
    capture(listing COMMAND "${CMAKE_COMMAND}" -E tar tvf "${scratch}/plain.tar.gz")
    string(REGEX REPLACE "\n$" "" listing "${listing}")
    string(REPLACE "\n" ";" listing "${listing}")
    foreach(line IN LISTS listing)
        if(NOT line MATCHES "^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x) +[0-9]+ root +root ")
            message(FATAL_ERROR "The tarball holds \"${line}\", not 0644, 0755 or a folder "
                "0755, owned by root")
        endif()
    endforeach()
    file(READ "${scratch}/unpacked/${NAME}/changelog" changelog HEX)
    if(changelog MATCHES "^(..)*0d")
        message(FATAL_ERROR "The tarball's changelog has CR LF line ends")
    endif()

    # SOURCE_DATE_EPOCH set for the build alone sets them too.
    dist("${scratch}/epoch.tar.gz" status error SOURCE_DATE_EPOCH=1700000000)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dist failed with SOURCE_DATE_EPOCH=1700000000: ${error}")
    endif()
    file(ARCHIVE_EXTRACT INPUT "${scratch}/epoch.tar.gz" DESTINATION "${scratch}/epoch")
    file(TIMESTAMP "${scratch}/epoch/${NAME}/changelog" time "%s" UTC)
    if(NOT time STREQUAL "1700000000")
        message(FATAL_ERROR "With SOURCE_DATE_EPOCH=1700000000 the changelog is dated ${time}")
    endif()
elseif(CHECK STREQUAL "failed-run")
    if(NOT EXISTS "${SOURCE}/.git")
        skip("${SOURCE} is no git checkout")
    endif()
    # CMake itself, which takes no -9n and fails, stands in for a gzip that fails.
    set(tarball "${scratch}/${NAME}.tar.gz")
    file(WRITE "${tarball}" "the earlier tarball")
    set(dist_gzip "${CMAKE_COMMAND}")
    dist("${tarball}" status error)
    file(READ "${tarball}" left)
    if(status EQUAL 0 OR NOT left STREQUAL "the earlier tarball")
        message(FATAL_ERROR "A dist whose gzip failed gave status ${status} and left "
            "\"${left}\" in place of the earlier tarball")
    endif()
    check_files("${scratch}" "${NAME}.tar.gz")
elseif(CHECK STREQUAL "outside-a-checkout")
    set(dist_source "${scratch}/unpacked")
    file(MAKE_DIRECTORY "${dist_source}")
    dist("${scratch}/${NAME}.tar.gz" status error)
    if(status EQUAL 0 OR NOT error MATCHES "dist: [^\n]* is no git checkout[^\n]*`cpack --config CPackSourceConfig\\.cmake`")
        message(FATAL_ERROR "Outside a git checkout dist gave status ${status} and said: ${error}")
    endif()
    if(EXISTS "${scratch}/${NAME}.tar.gz" OR EXISTS "${scratch}/${NAME}.tar.gz.partial")
        message(FATAL_ERROR "Outside a git checkout dist left a tarball")
    endif()
else()
    message(FATAL_ERROR "CHECK is git-configuration, failed-run or outside-a-checkout, "
        "not \"${CHECK}\"")
endif()
