# A list view's pages drawn while paging through its records, against cairo
# and Pango drawing the same rows, texts and lines; and the list's thumb:
# jumps to random bar positions over a large file, each to its first drawn
# rows, against SQLite paging with LIMIT and OFFSET.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_RECORD_DISPLAY REQUIRED IMPORTED_TARGET pangocairo)
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(record_display_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/record_display_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform PkgConfig::QX_BENCH_RECORD_DISPLAY
                SQLite::SQLite3)
  # Fontconfig, under Pango, keeps its configuration until the process ends.
  if(QX_BUILD_TESTS)
    set_tests_properties(record_display_bench PROPERTIES
                         ENVIRONMENT "QX_BENCH_QUICK=1;ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()
