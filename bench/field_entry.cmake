# Entering a text field of 64,000 characters in 200 style runs (the value
# loaded into the shared field editor, laid out and drawn with the whole
# text selected), against Pango laying out and cairo drawing the same
# styled text at the same width on an image surface.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_FIELD_ENTRY REQUIRED IMPORTED_TARGET pangocairo)
if(TARGET qxpro40_lib)
  qx_bench(field_entry_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/field_entry_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform PkgConfig::QX_BENCH_FIELD_ENTRY)
  target_include_directories(field_entry_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox
                                                       ${PROJECT_SOURCE_DIR}/platform
                                                       ${PROJECT_SOURCE_DIR}/app/include)
  # Fontconfig, under Pango, keeps its configuration until the process ends.
  if(QX_BUILD_TESTS)
    set_tests_properties(field_entry_bench PROPERTIES
                         ENVIRONMENT "QX_BENCH_QUICK=1;ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()
