# ctest entries for a GoogleTest program (qx_test in Qx.cmake), in two steps.
#
# After each link of the program, in script mode, the program's list of its
# tests is written to a file:
#
#   cmake -DTEST_EXECUTABLE=<program> -DLIST_FILE=<file> -P QxTestAddTests.cmake
#
# When ctest reads the build folder, the program's include file sets
# QX_PROGRAM (its name), QX_EXECUTABLE, QX_LIST_FILE, QX_WORKING_DIR, QX_LONG
# (suites with long cases), QX_RESOURCE_LOCK and QX_CMAKE_COMMAND, and
# includes this file, which adds the entries: one per test suite,
# <program>:<Suite>, running the suite's cases in one process, and for each
# case of a long suite (or of a suite of one case) one of its own,
# <program>:<Suite>.<Case>. gtest's output, which ctest shows for a failed
# entry, names each failed case.
#
# An entry's COST (ctest starts the costliest first when it has no timings of
# its own, as on a fresh checkout) is its number of cases, and a case of a
# long suite counts as kLongCaseCost of them, so that the long cases start
# first and do not finish last.

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                  TIMEOUT 120
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests: ${result}\n${listing}${errors}")
  endif()
  file(WRITE "${LIST_FILE}" "${listing}")
  return()
endif()

# ctest reads its files under the oldest policies.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

set(kLongCaseCost 20)

file(READ "${QX_LIST_FILE}" listing)
# Names are letters, digits, '_' and '/'; what follows a '#' (a parameter's
# value, a type) may hold anything, list separators included.
string(REGEX REPLACE "[ ]*#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites)
unset(suite)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite})
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)$" AND DEFINED suite)
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

macro(qx_entry name filter cost single)
  add_test("${QX_PROGRAM}:${name}" "${QX_EXECUTABLE}" "--gtest_filter=${filter}")
  set(properties WORKING_DIRECTORY "${QX_WORKING_DIR}" ENVIRONMENT QX_TEST=1 COST ${cost})
  if(QX_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK "${QX_RESOURCE_LOCK}")
  endif()
  # A lone case that skips itself shows as skipped. In a suite's entry a
  # skipped case shows only in the output: ctest would call the whole entry
  # skipped, a failure beside it included.
  if(${single})
    list(APPEND properties SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
  # Comparisons with committed images run alone with ctest -L golden.
  if("${name}" MATCHES "Golden")
    list(APPEND properties LABELS golden)
  endif()
  set_tests_properties("${QX_PROGRAM}:${name}" PROPERTIES ${properties})
endmacro()

foreach(suite IN LISTS suites)
  set(cases ${cases_${suite}})
  list(LENGTH cases count)
  # Disabled suites and cases stay out of the run, as gtest leaves them.
  if(count EQUAL 0 OR suite MATCHES "(^|/)DISABLED_")
    continue()
  endif()
  if(suite IN_LIST QX_LONG OR count EQUAL 1)
    foreach(case IN LISTS cases)
      if(NOT case MATCHES "^DISABLED_")
        if(suite IN_LIST QX_LONG)
          set(cost ${kLongCaseCost})
        else()
          set(cost 1)
        endif()
        qx_entry("${suite}.${case}" "${suite}.${case}" ${cost} TRUE)
      endif()
    endforeach()
  else()
    qx_entry("${suite}" "${suite}.*" ${count} FALSE)
  endif()
endforeach()

# A suite named long that the program does not have (renamed or gone)
# fails as an entry of its own, so that the list is kept true.
foreach(suite IN LISTS QX_LONG)
  if(NOT suite IN_LIST suites)
    add_test("${QX_PROGRAM}:${suite}" "${QX_CMAKE_COMMAND}" -E echo
             "${QX_PROGRAM} has no test suite ${suite} (qx_test LONG)")
    set_tests_properties("${QX_PROGRAM}:${suite}" PROPERTIES PASS_REGULAR_EXPRESSION "^$")
  endif()
endforeach()

cmake_policy(POP)
