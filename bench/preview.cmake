# Preview's pages of a list layout: the first page laid out and drawn, and
# every page counted, against cairo drawing the same pages into a PDF.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_PREVIEW REQUIRED IMPORTED_TARGET cairo)
if(TARGET qxpro40_lib)
  qx_bench(preview_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/preview_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform PkgConfig::QX_BENCH_PREVIEW)
  # Fontconfig, under cairo, keeps its configuration until the process ends.
  if(QX_BUILD_TESTS)
    set_tests_properties(preview_bench PROPERTIES
                         ENVIRONMENT "QX_BENCH_QUICK=1;ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()
