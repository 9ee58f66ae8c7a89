# Project-wide build helpers.

set(QX_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Most of a test source's compile time at -O0 goes to what the sources of a
# test program share: the test framework's and the standard library's
# templates, emitted again in each object with the sanitizers' checks.
# Compiled five to ten to a unit (the debug and ci presets), a test program
# builds in about a third of the time. Product sources always compile one by
# one: each stands whole by itself, as the optimized build needs.
option(QX_UNITY_TESTS "Compile the test programs' sources in batches" OFF)
set(QX_UNITY_BATCH 10 CACHE STRING "Most sources per unit on average (at least half of it) with QX_UNITY_TESTS")
# A source's unit follows from its name alone (a hash of it, over a number of
# units that changes only when the program's count of sources doubles), so a
# new source joins one unit and leaves the others as they were. A source
# whose names clash with a neighbour's is listed in cmake/unity_alone.txt and
# compiles alone.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity_alone.txt QX_UNITY_ALONE REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/unity_alone.txt)
function(qx_unity_groups target)
  list(LENGTH ARGN count)
  set(units 1)
  while(units LESS count AND units LESS 4096)
    math(EXPR units "${units} * 2")
  endwhile()
  math(EXPR units "(${units} + ${QX_UNITY_BATCH} - 1) / ${QX_UNITY_BATCH}")
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
    if(NOT path IN_LIST QX_UNITY_ALONE)
      string(MD5 hash ${path})
      string(SUBSTRING ${hash} 0 6 hash)
      math(EXPR unit "0x${hash} % ${units}")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                  PROPERTIES UNITY_GROUP ${target}_${unit})
    endif()
  endforeach()
  # A fixture in an unnamed namespace is the test's base in every unit; the
  # warning is meant for headers, which a unit's sources look like.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# The properties of a test on an X server (Xvfb) of its own: label
# "display", skipped (77) where Xvfb or the X tools are missing. Each test
# starts its server with -displayfd, so no two share a display, a keyboard
# map or a clipboard. They drive real input whose timing a loaded machine
# can upset (a double click read as two clicks), so by default each runs
# alone; a run that gives them a quiet machine of their own (.ci/run: a
# second ctest over the label, a few at a time) turns that off.
option(QX_DISPLAY_TESTS_ALONE "Run each X display test with no other test beside it" ON)
set(QX_DISPLAY_TEST_PROPERTIES LABELS display SKIP_RETURN_CODE 77)
if(QX_DISPLAY_TESTS_ALONE)
  list(APPEND QX_DISPLAY_TEST_PROPERTIES RUN_SERIAL ON)
endif()

# One such test: the Python script (a path from the calling folder) run with
# the arguments that follow. TIMEOUT in seconds (600 unless given);
# RUN_SERIAL keeps it alone even where the others run side by side.
function(qx_display_test name script)
  cmake_parse_arguments(D "RUN_SERIAL" "TIMEOUT" "" ${ARGN})
  if(NOT D_TIMEOUT)
    set(D_TIMEOUT 600)
  endif()
  find_program(QX_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  get_filename_component(script ${script} ABSOLUTE)
  add_test(NAME ${name} COMMAND ${QX_SYSTEM_PYTHON} ${script} ${D_UNPARSED_ARGUMENTS})
  set_tests_properties(${name} PROPERTIES ${QX_DISPLAY_TEST_PROPERTIES} TIMEOUT ${D_TIMEOUT})
  if(D_RUN_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL ON)
  endif()
endfunction()

option(QX_STRICT_WARNINGS "Also warn of shadowed names and narrowing conversions" OFF)

set(QX_WARNINGS -Wall -Wextra)
if(QX_STRICT_WARNINGS)
  list(APPEND QX_WARNINGS -Wshadow -Wconversion)
endif()
if(QX_WERROR)
  list(APPEND QX_WARNINGS -Werror)
endif()

# QX_ASSERT (plat/assert.h) is active in the Debug build type (the debug and
# ci presets) and compiled out in optimized builds.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_definitions(QX_ASSERTS)
endif()

# lld links the large sanitized test programs in about a third of the time
# the default linker takes; where it is missing the default links.
option(QX_LLD "Link with lld when the compiler can use it" ON)
if(QX_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld QX_HAVE_LLD)
  if(QX_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(QX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Shared objects carry their Windows module names (QXTOOLS.DLL, NETVANE.QXX, ...)
# so that LoadLibraryA finds them by the names the program asks for.
function(qx_module target)
  cmake_parse_arguments(M "" "FILENAME;KIND" "SOURCES" ${ARGN})
  if(NOT M_KIND)
    set(M_KIND SHARED)
  endif()
  add_library(${target} ${M_KIND} ${M_SOURCES})
  target_compile_options(${target} PRIVATE ${QX_WARNINGS})
  if(M_FILENAME)
    string(REGEX MATCH "\\.[^.]*$" suffix "${M_FILENAME}")
    string(REGEX REPLACE "\\.[^.]*$" "" base "${M_FILENAME}")
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME "${base}"
                          SUFFIX "${suffix}")
  endif()
  # Modules export only what they mark as exported.
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON)
  # Calls inside a module never go through the dynamic linker's indirection
  # (nothing of ours is meant to be replaced from outside), so the compiler
  # may inline and call them directly, including the internal functions that
  # stay visible for the module's tests.
  if(M_KIND STREQUAL "SHARED" OR M_KIND STREQUAL "MODULE")
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  endif()
endfunction()

# Plain static library of the project with the project's warnings.
function(qx_library target)
  add_library(${target} STATIC ${ARGN})
  target_compile_options(${target} PRIVATE ${QX_WARNINGS})
endfunction()

# One test program per module, registered with ctest by test suite: a
# process of the sanitized build takes about half a second to start, longer
# than most cases take, so a suite's cases share one process (the test
# sandbox still gives each case a fresh machine). LONG names suites whose
# cases are long: each of their cases gets a process and a ctest entry of its
# own, started before the rest, so that they run side by side instead of one
# after another at the end. cmake/QxTestAddTests.cmake makes the entries from
# the list of tests that the program writes after each link.
function(qx_test target)
  if(NOT QX_BUILD_TESTS)
    return()
  endif()
  # RESOURCE_LOCK names something outside the sandbox that the program's
  # tests change (its cases then never run at the same time).
  cmake_parse_arguments(T "" "RESOURCE_LOCK" "SOURCES;LIBS;LONG" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_compile_options(${target} PRIVATE ${QX_WARNINGS})
  target_link_libraries(${target} PRIVATE ${T_LIBS} qxtesting GTest::gtest GTest::gmock GTest::gtest_main)
  if(QX_UNITY_TESTS)
    qx_unity_groups(${target} ${T_SOURCES})
  endif()
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  # Linked at a fixed address: the sanitizers give a test program about a
  # million pointers to relocate, which a position-independent program
  # would have the loader patch at every start.
  target_link_options(${target} PRIVATE -no-pie)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_list.txt)
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${list_file}
    COMMAND ${CMAKE_COMMAND} -DTEST_EXECUTABLE=$<TARGET_FILE:${target}> -DLIST_FILE=${list_file}
            -P ${QX_CMAKE_DIR}/QxTestAddTests.cmake
    VERBATIM)
  # Before the first build there is no list: the program's name stands for
  # its tests and fails, so that an unbuilt tree does not pass.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS \"${list_file}\")
  set(QX_PROGRAM ${target})
  set(QX_EXECUTABLE \"$<TARGET_FILE:${target}>\")
  set(QX_LIST_FILE \"${list_file}\")
  set(QX_WORKING_DIR \"${CMAKE_CURRENT_BINARY_DIR}\")
  set(QX_LONG ${T_LONG})
  set(QX_RESOURCE_LOCK ${T_RESOURCE_LOCK})
  set(QX_CMAKE_COMMAND \"${CMAKE_COMMAND}\")
  include(\"${QX_CMAKE_DIR}/QxTestAddTests.cmake\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/QxResources.cmake)
