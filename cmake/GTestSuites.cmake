# Run after a test program is linked (cmake -P): lists its GoogleTest suites and writes the ctest
# file that registers one test per suite, named <NAME>.<suite> and run with --gtest_filter=<suite>.*
# (a suite named ...Program: one test per test, <NAME>.<suite>.<test>).
# A test process costs a tenth of a second before its first test (the shared libraries' loading
# and relocation), so one process per suite rather than per test keeps the run short.
# Inputs: PROGRAM, NAME, OUTPUT, ENVIRONMENT (its variables separated by "|"), TIMEOUT, and
# LAUNCHER (optional): a program each test runs under, given the test's command (the virtual
# display of the display tests).
set(listing "${OUTPUT}.json")
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests "--gtest_output=json:${listing}"
                OUTPUT_VARIABLE printed ERROR_VARIABLE printed RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT EXISTS "${listing}")
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${printed}")
endif()
file(READ "${listing}" json)
string(REPLACE "|" ";" ENVIRONMENT "${ENVIRONMENT}")
set(launcher "")
if(LAUNCHER)
  set(launcher "[=[${LAUNCHER}]=] ")
endif()
# One ctest test running the program's tests that match filter.
macro(add_program_test test filter)
  string(APPEND text
    "add_test([=[${test}]=] ${launcher}[=[${PROGRAM}]=] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${test}]=] PROPERTIES ENVIRONMENT [=[${ENVIRONMENT}]=] TIMEOUT ${TIMEOUT}"
    " RESOURCE_GROUPS cpus:1)\n")
endmacro()

set(text "# Written by cmake/GTestSuites.cmake from ${PROGRAM} --gtest_list_tests.\n")
string(JSON suites LENGTH "${json}" testsuites)
if(suites GREATER 0)
  math(EXPR last "${suites} - 1")
  foreach(index RANGE ${last})
    string(JSON suite GET "${json}" testsuites ${index} name)
    if(suite MATCHES "Program$")
      # A suite that runs the whole program in the test's process: the program keeps what a run
      # leaves (the title's cursor, its windows), so each test starts a process of its own.
      string(JSON count LENGTH "${json}" testsuites ${index} testsuite)
      math(EXPR last_test "${count} - 1")
      foreach(test_index RANGE ${last_test})
        string(JSON case GET "${json}" testsuites ${index} testsuite ${test_index} name)
        add_program_test("${NAME}.${suite}.${case}" "${suite}.${case}")
      endforeach()
    else()
      add_program_test("${NAME}.${suite}" "${suite}.*")
    endif()
  endforeach()
endif()
file(WRITE "${OUTPUT}" "${text}")
