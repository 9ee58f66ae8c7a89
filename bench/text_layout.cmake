# The editor's line layout of a long styled text with tabs, in full and
# after one typed character, against Pango laying out the same text.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_TEXT_LAYOUT REQUIRED IMPORTED_TARGET pangoft2)
qx_bench(text_layout_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_layout_bench.cpp
         LIBS QXTOOLS qxplatform PkgConfig::QX_BENCH_TEXT_LAYOUT)
target_include_directories(text_layout_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox
                                                     ${PROJECT_SOURCE_DIR}/platform)
# Fontconfig, under Pango, keeps its configuration until the process ends.
if(QX_BUILD_TESTS)
  set_tests_properties(text_layout_bench PROPERTIES
                       ENVIRONMENT "QX_BENCH_QUICK=1;ASAN_OPTIONS=detect_leaks=0")
endif()
