# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).

# Every time stamp in a package, and the one that strip writes into a Windows
# .exe, is the release's, unless the builder sets SOURCE_DATE_EPOCH.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH}")
endif()

# CPack lists the files that it staged with a glob of the folder's own path,
# which then matches nothing: every package would come out empty, and the
# .deb and the archives would still be reported as made.
if(CPACK_PACKAGE_DIRECTORY MATCHES "[][*?]")
    message(FATAL_ERROR "CPack cannot make packages in ${CPACK_PACKAGE_DIRECTORY}: with "
        "[, ], * or ? in its path they would come out empty. Build in another folder.")
endif()

# rpmbuild makes the .rpm; CPack's own message would not say where to get it.
if(CPACK_GENERATOR STREQUAL "RPM" AND NOT CPACK_SZEMELYI_SZAMOK_RPM_TOOLS)
    message(FATAL_ERROR "An RPM package needs rpmbuild, which the configure did not find "
        "(Fedora: dnf install rpm-build; Debian/Ubuntu: apt-get install rpm), then configure again.")
endif()

# Without them, CPack would make a .deb with no architecture or no dependencies.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_SZEMELYI_SZAMOK_DEB_TOOLS)
    message(FATAL_ERROR "A Debian package needs dpkg and dpkg-shlibdeps, which the configure "
        "did not find (Debian/Ubuntu: apt-get install dpkg-dev, then configure again).")
endif()
