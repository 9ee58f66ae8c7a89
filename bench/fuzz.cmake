# Fuzz targets of the readers of untrusted bytes: every */fuzz/*_fuzz.cpp
# (engine/fuzz: block decoder, old-format reader, packed streams, damaged
# database files;
# platform/gdi/fuzz: packed DIBs; platform/user/fuzz: image files and icon
# data;
# toolbox/graphics/fuzz: the bitmap resources the 3-D painter recolours,
# PICT data drawn into a port, stored metafile bits played into ports, GIF
# and JPEG data turned into pictures and drawn;
# toolbox/ui/fuzz: sound data, the splash pictures' bitmap files;
# toolbox/text/fuzz: stored text styles measured and drawn, "styl" scraps
# pasted into style runs, stored paragraph styles and paragraph scraps;
# app/files/fuzz: guests' requests to the host executor, a host's notices
# as a guest takes them (over the loopback module), a database server's
# replies to its remote administration, the stored sharing settings record;
# app/docwindow/fuzz: the stored window state record, stored styled values
# loaded into the shared field editor and drawn; app/records/fuzz:
# the repair steps of Recover over stored records; app/files/tcpip/fuzz: a
# TCP/IP peer's frames).
#
# With QX_FUZZ=ON (clang; bench/fuzz.sh configures such a build) each is a
# libFuzzer program, and ctest runs it for QX_FUZZ_SECONDS from its seeds.
# Otherwise each is built with a replay driver that runs its seeds and a
# fixed number of deterministic mutations of them, and ctest runs that: the
# targets keep building and stay free of sanitizer reports in every build.
# A target is linked with the other sources of its folder (its support) and
# the libraries its area needs.
option(QX_FUZZ "Build the fuzz targets as libFuzzer programs (clang)" OFF)
set(QX_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs under ctest with QX_FUZZ")

file(GLOB QX_FUZZ_TARGETS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/*/fuzz/*_fuzz.cpp
                                            ${PROJECT_SOURCE_DIR}/*/*/fuzz/*_fuzz.cpp
                                            ${PROJECT_SOURCE_DIR}/*/*/*/fuzz/*_fuzz.cpp)
list(FILTER QX_FUZZ_TARGETS EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/build/")
if(NOT QX_FUZZ_TARGETS)
  return()
endif()

# Libraries and include folders by area (the first folder of the path).
set(QX_FUZZ_LIBS_engine QXENGINE QXTOOLS qxplatform)
set(QX_FUZZ_INCLUDES_engine ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR}/engine/tests)
set(QX_FUZZ_LIBS_platform qxplatform)
set(QX_FUZZ_INCLUDES_platform ${PROJECT_SOURCE_DIR}/platform)
set(QX_FUZZ_LIBS_toolbox QXTOOLS qxplatform)
set(QX_FUZZ_INCLUDES_toolbox ${PROJECT_SOURCE_DIR}/toolbox)
set(QX_FUZZ_LIBS_app qxpro40_lib)
set(QX_FUZZ_INCLUDES_app ${PROJECT_SOURCE_DIR}/app)
set(QX_FUZZ_SUPPORT_app/files/tcpip/fuzz ${PROJECT_SOURCE_DIR}/app/files/tcpip/session.cpp)
# Modules a target loads at run time (from SYSTEM\ beside it): built with it.
set(QX_FUZZ_MODULES_host_notice_fuzz qxloopback)

add_custom_target(qx_fuzzers)
# The driver every target shares (seeds written on request, the scratch
# folder; and without libFuzzer the replay's main) is compiled once.
add_library(qx_fuzz_driver OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_target.cpp)
if(NOT QX_FUZZ)
  target_sources(qx_fuzz_driver PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_replay_main.cpp)
endif()
target_compile_options(qx_fuzz_driver PRIVATE ${QX_WARNINGS})
target_include_directories(qx_fuzz_driver PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
foreach(source ${QX_FUZZ_TARGETS})
  get_filename_component(name ${source} NAME_WE)
  get_filename_component(dir ${source} DIRECTORY)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
  string(REGEX REPLACE "/.*" "" area ${relative})
  set(libs ${QX_FUZZ_LIBS_${area}})
  set(missing FALSE)
  foreach(lib ${libs})
    if(NOT TARGET ${lib})
      set(missing TRUE)
    endif()
  endforeach()
  if(missing OR NOT libs)
    continue()
  endif()
  # The other sources of the target's folder (and a module's reader outside
  # the libraries, which the folder names): compiled once for the folder.
  file(GLOB support_sources ${dir}/*.cpp)
  list(FILTER support_sources EXCLUDE REGEX "_fuzz\\.cpp$")
  list(APPEND support_sources ${QX_FUZZ_SUPPORT_${relative}})
  string(MAKE_C_IDENTIFIER "qx_fuzz_support_${relative}" support)
  if(NOT support_sources)
    set(support)
  elseif(NOT TARGET ${support})
    add_library(${support} OBJECT ${support_sources})
    target_compile_options(${support} PRIVATE ${QX_WARNINGS})
    target_include_directories(${support} PRIVATE ${dir} ${CMAKE_CURRENT_SOURCE_DIR} ${QX_FUZZ_INCLUDES_${area}})
    target_link_libraries(${support} PRIVATE ${libs})
  endif()
  add_executable(${name} ${source})
  if(QX_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
  target_compile_options(${name} PRIVATE ${QX_WARNINGS})
  target_include_directories(${name} PRIVATE ${dir} ${CMAKE_CURRENT_SOURCE_DIR} ${QX_FUZZ_INCLUDES_${area}})
  target_link_libraries(${name} PRIVATE qx_fuzz_driver ${support} ${libs})
  # Targets whose seeds are files kept in the source tree find them here.
  target_compile_definitions(${name} PRIVATE QX_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  add_dependencies(qx_fuzzers ${name})
  # Targets that read the toolbox's resources load the resource library at
  # run time, from the same folder; nothing links it, so build it with them.
  if(TARGET QXRSRC)
    add_dependencies(${name} QXRSRC)
  endif()
  foreach(module ${QX_FUZZ_MODULES_${name}})
    if(TARGET ${module})
      add_dependencies(${name} ${module})
    endif()
  endforeach()
  if(QX_BUILD_TESTS)
    if(QX_FUZZ)
      set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
      add_test(NAME ${name}
               COMMAND sh -c "QX_FUZZ_WRITE_SEEDS='${corpus}' '$<TARGET_FILE:${name}>' && \
'$<TARGET_FILE:${name}>' -max_total_time=${QX_FUZZ_SECONDS} -timeout=30 '${corpus}'")
    else()
      add_test(NAME ${name} COMMAND ${name})
    endif()
    # Each run is as long as a long test case (cmake/QxTestAddTests.cmake):
    # ctest starts it among the first.
    set_tests_properties(${name} PROPERTIES LABELS fuzz ENVIRONMENT "QX_TEST=1" COST 20)
  endif()
endforeach()
