# Project-wide build helpers.

set(QX_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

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
