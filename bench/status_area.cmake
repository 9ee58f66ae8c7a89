# The status area redrawn at each step through a file's records, against
# cairo and Pango drawing the same shapes, labels and two numbers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_STATUS_AREA REQUIRED IMPORTED_TARGET pangocairo)
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(status_area_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/status_area_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform PkgConfig::QX_BENCH_STATUS_AREA
                SQLite::SQLite3)
  # Fontconfig, under Pango, keeps its configuration until the process ends.
  if(QX_BUILD_TESTS)
    set_tests_properties(status_area_bench PROPERTIES
                         ENVIRONMENT "QX_BENCH_QUICK=1;ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()
