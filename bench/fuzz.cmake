# Fuzz targets of the engine's readers of untrusted bytes (engine/fuzz/*_fuzz.cpp).
#
# With QX_FUZZ=ON (clang; bench/fuzz.sh configures such a build) each is a
# libFuzzer program, and ctest runs it for QX_FUZZ_SECONDS from its seeds.
# Otherwise each is built with a replay driver that runs its seeds and a
# fixed number of deterministic mutations of them, and ctest runs that: the
# targets keep building and stay free of sanitizer reports in every build.
option(QX_FUZZ "Build the fuzz targets as libFuzzer programs (clang)" OFF)
set(QX_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs under ctest with QX_FUZZ")

set(QX_FUZZ_DIR ${PROJECT_SOURCE_DIR}/engine/fuzz)
file(GLOB QX_FUZZ_TARGETS CONFIGURE_DEPENDS ${QX_FUZZ_DIR}/*_fuzz.cpp)
if(NOT TARGET QXENGINE OR NOT QX_FUZZ_TARGETS)
  return()
endif()

add_custom_target(qx_fuzzers)
foreach(source ${QX_FUZZ_TARGETS})
  get_filename_component(name ${source} NAME_WE)
  if(QX_FUZZ)
    add_executable(${name} ${source} ${QX_FUZZ_DIR}/fuzz_support.cpp)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${source} ${QX_FUZZ_DIR}/fuzz_support.cpp
                           ${QX_FUZZ_DIR}/replay_main.cpp)
  endif()
  target_compile_options(${name} PRIVATE ${QX_WARNINGS})
  target_include_directories(${name} PRIVATE ${QX_FUZZ_DIR} ${PROJECT_SOURCE_DIR}/engine
                                             ${PROJECT_SOURCE_DIR}/engine/tests)
  target_link_libraries(${name} PRIVATE QXENGINE QXTOOLS qxplatform)
  add_dependencies(qx_fuzzers ${name})
  if(QX_BUILD_TESTS)
    if(QX_FUZZ)
      set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
      add_test(NAME ${name}
               COMMAND sh -c "QX_FUZZ_WRITE_SEEDS='${corpus}' '$<TARGET_FILE:${name}>' && \
'$<TARGET_FILE:${name}>' -max_total_time=${QX_FUZZ_SECONDS} '${corpus}'")
    else()
      add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES LABELS fuzz ENVIRONMENT "QX_TEST=1")
  endif()
endforeach()
