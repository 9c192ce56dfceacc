# The checks of what the package jobs and the release job make, each where the build's
# SZEMELYI_SZAMOK_CHECKS names it. They name each artefact as README names it, with the
# version that a person wrote in the changelog's first line (@VERSION@, which common.cmake
# fills in), never as the build names it.
set(made -DBUILD=${PROJECT_BINARY_DIR} -DCONFIG=$<CONFIG> -DSOURCE_DIR=${PROJECT_SOURCE_DIR})

if("deb" IN_LIST SZEMELYI_SZAMOK_CHECKS)
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    checks(Deb deb.cmake "
        files:MembersModesAndOwnersAreThoseOfItsListing;
        bytes:EveryFileIsWhatTheBuildInstallsStripped;
        control:HasItsControlFields;
        md5sums:ListsTheSumOfEveryFile;
        runs:ProgramWritesTheHeadingAndVerdict;
        hardening-check:HardeningCheckFindsEveryFeature;
        lintian:LintianFindsNothing;
        licence:CopyrightSaysThereIsNoLicenceYet"
        -DPACKAGE=${PROJECT_BINARY_DIR}/szemelyi-szamok_@VERSION@_${architecture}.deb ${made})
    set_tests_properties(Deb.EveryFileIsWhatTheBuildInstallsStripped
        PROPERTIES RESOURCE_LOCK install)
endif()

if("rpm" IN_LIST SZEMELYI_SZAMOK_CHECKS)
    set(rpm szemelyi-szamok-@VERSION@-1.${CMAKE_HOST_SYSTEM_PROCESSOR}.rpm)
    checks(Rpm rpm.cmake "
        fields:CarriesTheProjectsFields;
        files:FilesModesAndOwnersAreThoseOfItsListing;
        bytes:EveryFileIsWhatTheBuildInstallsStripped;
        requires:RequiresOnlyTheLibrariesThatRpmbuildFinds;
        install:InstallsRunsAndErasesInAScratchRoot;
        hardening:ProgramIsHardened;
        changelog:ShowsTheNewestChangelogEntry;
        rpmlint:RpmlintFindsNothingButTheAcceptedFindings"
        -DPACKAGE=${PROJECT_BINARY_DIR}/${rpm}
        ${made})
    set_tests_properties(Rpm.EveryFileIsWhatTheBuildInstallsStripped
        PROPERTIES RESOURCE_LOCK install)
endif()

if("zip" IN_LIST SZEMELYI_SZAMOK_CHECKS)
    checks(Zip zip.cmake "
        listing:MembersAndTheirModesAreThoseOfItsListing;
        bytes:EveryFileIsWhatTheBuildInstallsStripped;
        stripped:ProgramIsStripped;
        exe:ProgramIsAConsoleExeNeedingNoOtherDlls;
        runs:ProgramWritesTheHeadingAndVerdictUnderWine;
        readme:ReadmesAreWhatAPersonWroteDown"
        -DPACKAGE=${PROJECT_BINARY_DIR}/szemelyi-szamok-@VERSION@-win32.zip
        -DFOLDER=szemelyi-szamok-@VERSION@-win32 -DOBJDUMP=${CMAKE_OBJDUMP}
        -DEMULATOR=${emulator} ${made})
    set_tests_properties(Zip.EveryFileIsWhatTheBuildInstallsStripped
        PROPERTIES RESOURCE_LOCK install)
endif()

if("release" IN_LIST SZEMELYI_SZAMOK_CHECKS)

    set(tarball -DTARBALL=${RELEASE_DIR}/szemelyi-szamok-@VERSION@.tar.gz
        -DNAME=szemelyi-szamok-@VERSION@)
    check(ReleaseSet.IsTheFourArtefactsAndTheirSums release-set.cmake
        -DOUT=${RELEASE_DIR} -DWORK=${RELEASE_WORK} ${made})
    checks(Dist dist.cmake "
        files:HoldsExactlyWhatGitTracks;
        distcheck:BuildsTestsAndInstallsOnItsOwn"
        ${tarball} ${made})
    # The jobs' builds in which the release target made the packages: their checks, which
    # hold each package to its listings, are this build's from then on.
    set(jobs "${CMAKE_CURRENT_BINARY_DIR}/release-jobs.cmake")
    file(WRITE "${jobs}" "foreach(job IN ITEMS deb rpm windows)
    if(EXISTS \"${RELEASE_WORK}/${dist_name}/build/\${job}/CTestTestfile.cmake\")
        subdirs(\"${RELEASE_WORK}/${dist_name}/build/\${job}\")
    endif()
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${jobs}")
    # A second release, made otherwise in every way this machine allows, gives the same bytes.
    set(second Reproducible.SecondReleaseIsMadeOtherwiseInEveryWayMadeHere)
    set(variations Reproducible.EveryPlannedVariationTookEffect)
    set(bytes Reproducible.SecondReleaseGivesTheSameBytes)
    foreach(mode IN ITEMS second variations bytes)
        add_test(NAME ${${mode}} COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/reproducible.sh" ${mode}
            "${PROJECT_SOURCE_DIR}" "${RELEASE_DIR}" "${RELEASE_WORK}"
            "${PROJECT_BINARY_DIR}/reproducible")
        set_tests_properties(${${mode}} PROPERTIES SKIP_RETURN_CODE 77)
    endforeach()
    set_tests_properties(${second} PROPERTIES FIXTURES_SETUP second_release)
    set_tests_properties(${variations} ${bytes} PROPERTIES FIXTURES_REQUIRED second_release)
endif()
