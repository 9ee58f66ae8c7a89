# A T-square dragged across a 1,000-pixel layout window (erase, draw and the
# rulers' tracking marks at each one-pixel step), against cairo drawing and
# erasing the same lines with its XOR operator on an image surface.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_TSQUARE REQUIRED IMPORTED_TARGET cairo)
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(tsquare_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tsquare_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform PkgConfig::QX_BENCH_TSQUARE
                SQLite::SQLite3)
  if(QX_BUILD_TESTS)
    set_tests_properties(tsquare_bench PROPERTIES
                         ENVIRONMENT "QX_BENCH_QUICK=1;ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()
