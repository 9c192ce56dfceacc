# Run by cpack after the install has staged the package's files and before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): it makes the staged tree the same for every builder.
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
