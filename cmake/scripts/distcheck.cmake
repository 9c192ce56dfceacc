# Unpacks the source tarball in a scratch folder, builds and tests it as the
# README's test job does, installs it under a scratch prefix and runs what it
# installed. It leaves in the scratch folder the tests' results, "tests.xml" in
# CTest's JUnit form, and the installed program's output, "output", for the
# checks to read.
# Run as: cmake -DTARBALL=... -DNAME=... -DSCRATCH=... -P distcheck.cmake
cmake_minimum_required(VERSION 3.25) # cmake --workflow

# run(COMMAND...): runs it in the unpacked tree, NAME/; its failure, which
# CMake reports with this call's line, stops the check.
function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${SCRATCH}/${NAME}"
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
# By tar: CMake's own unpacks nothing into a folder outside ASCII in the C locale.
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND tar -xzf "${TARBALL}" WORKING_DIRECTORY "${SCRATCH}"
    COMMAND_ERROR_IS_FATAL ANY)
run("${CMAKE_COMMAND}" --preset test)
run("${CMAKE_COMMAND}" --build --preset test)
run("${CMAKE_CTEST_COMMAND}" --preset test --output-junit "${SCRATCH}/tests.xml")
run("${CMAKE_COMMAND}" --install build/test --prefix "${SCRATCH}/prefix")
run("${SCRATCH}/prefix/bin/szemelyi_szamok" OUTPUT_FILE "${SCRATCH}/output")
message(STATUS "distcheck: ${NAME}.tar.gz builds, passes its tests and installs")
