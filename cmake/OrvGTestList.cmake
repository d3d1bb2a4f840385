# Run after each build of a test binary (see OrvGTest.cmake): writes the ctest file that
# registers the binary's suites. Inputs: ORV_NAME, ORV_EXE, ORV_OUT, ORV_TIMEOUT, ORV_SPLIT
# (comma-separated suites that get one process per case).

cmake_policy (VERSION 3.22)

execute_process (COMMAND "${ORV_EXE}" --gtest_list_tests
                 OUTPUT_VARIABLE listing
                 ERROR_VARIABLE errors
                 RESULT_VARIABLE rc
                 TIMEOUT 120)

if (NOT rc EQUAL 0)
    message (FATAL_ERROR "${ORV_EXE} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
endif()

string (REPLACE "," ";" split "${ORV_SPLIT}")
string (REPLACE "\n" ";" lines "${listing}")

set (suites "")
set (cases "")
set (suite "")

foreach (line IN LISTS lines)
    # Suite lines end in a dot; case lines are indented. Parameter values follow a '#'.
    if (line MATCHES "^([^ #]+)\\.[ ]*(#.*)?$")
        set (suite "${CMAKE_MATCH_1}")
        list (APPEND suites "${suite}")
    elseif (line MATCHES "^  ([^ #]+)" AND suite)
        set (case "${CMAKE_MATCH_1}")
        # The bare suite name (after an instantiation's "Prefix/") is what the split list names.
        string (REGEX REPLACE "^.*/" "" bare "${suite}")

        if (bare IN_LIST split)
            list (APPEND cases "${suite}.${case}")
        endif()
    endif()
endforeach()

if (NOT suites)
    message (FATAL_ERROR "${ORV_EXE} lists no tests")
endif()

get_filename_component (workDir "${ORV_EXE}" DIRECTORY)
set (out "# Written by OrvGTestList.cmake after building ${ORV_NAME}.\n")

macro (orv_emit testName filter)
    string (APPEND out "add_test ([==[${ORV_NAME}.${testName}]==] [==[${ORV_EXE}]==] [==[--gtest_filter=${filter}]==] --gtest_color=no)\n")
    string (APPEND out "set_tests_properties ([==[${ORV_NAME}.${testName}]==] PROPERTIES TIMEOUT ${ORV_TIMEOUT} WORKING_DIRECTORY [==[${workDir}]==] LABELS ${ORV_NAME}\n")
    # A filter that no longer selects anything must not pass quietly.
    string (APPEND out "    FAIL_REGULAR_EXPRESSION [==[ 0 tests from 0 test suites ran]==])\n")
endmacro()

foreach (s IN LISTS suites)
    string (REGEX REPLACE "^.*/" "" bare "${s}")

    if (bare IN_LIST split)
        foreach (c IN LISTS cases)
            string (FIND "${c}" "${s}." at)

            if (at EQUAL 0)
                orv_emit ("${c}" "${c}")
            endif()
        endforeach()
    else()
        orv_emit ("${s}" "${s}.*")
    endif()
endforeach()

file (WRITE "${ORV_OUT}.new" "${out}")
file (COPY_FILE "${ORV_OUT}.new" "${ORV_OUT}" ONLY_IF_DIFFERENT)
file (REMOVE "${ORV_OUT}.new")
