# Run by cpack after the install has staged the package's files and before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): it makes the staged tree the same for every builder, and gives the
# packing tools a HOME and TMPDIR of their own.
cmake_policy(VERSION 3.25...4.3)

# install gives the files their modes, but the folders that it and cpack make take theirs from
# the umask.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN ITEMS "${CPACK_TEMPORARY_DIRECTORY}" LISTS entries)
    if(IS_DIRECTORY "${entry}")
        file(CHMOD "${entry}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
            GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()

# rpm and rpmbuild read ~/.rpmmacros, which would change the package, and keep ~/.rpmdb; the tools
# write their scratch files in TMPDIR, where a full file system makes them fail unseen
# (strip-nondeterminism then says "No space left on device" and exits with 0). Set only now,
# after cpack's build and install, so that the project's build and tests, and git, keep the
# builder's own.
set(ENV{TMPDIR} "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/tmp")
set(ENV{HOME} "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/home")
file(MAKE_DIRECTORY "$ENV{TMPDIR}" "$ENV{HOME}")
