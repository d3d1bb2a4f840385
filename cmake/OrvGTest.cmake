# Registers a GoogleTest binary with ctest as one test per suite instead of one per test case:
# starting a process (JUCE, a window, the sanitizers' runtime) costs far more than most cases
# take. Suites named in ONE_PROCESS_PER_TEST are long sweeps; each of their cases gets its own
# process so that ctest can run them side by side.
#
#   orv_add_gtest_suites (TARGET [TIMEOUT seconds] [ONE_PROCESS_PER_TEST suite...])
#
# After every build the binary lists its cases (--gtest_list_tests) and the ctest file is
# rewritten, so new tests and suites are picked up without configuring again. A ctest test is
# named TARGET.Suite (or TARGET.Suite.Case); its output names every failed case.

set (ORV_GTEST_LIST_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/OrvGTestList.cmake")

function (orv_add_gtest_suites target)
    cmake_parse_arguments (arg "" "TIMEOUT" "ONE_PROCESS_PER_TEST" ${ARGN})

    if (NOT arg_TIMEOUT)
        set (arg_TIMEOUT 300)
    endif()

    set (listFile "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    string (REPLACE ";" "," split "${arg_ONE_PROCESS_PER_TEST}")

    add_custom_command (TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}"
            -D "ORV_NAME=${target}"
            -D "ORV_EXE=$<TARGET_FILE:${target}>"
            -D "ORV_OUT=${listFile}"
            -D "ORV_TIMEOUT=${arg_TIMEOUT}"
            -D "ORV_SPLIT=${split}"
            -P "${ORV_GTEST_LIST_SCRIPT}"
        COMMENT "Listing the test cases of ${target}"
        VERBATIM)

    # Relinking runs the listing again: make a change to the listing script do that too.
    set_property (TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ORV_GTEST_LIST_SCRIPT}")

    # ctest reads the list when it starts; before the first build there is none yet.
    set_property (DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${listFile}")
endfunction()
