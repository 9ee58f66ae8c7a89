# A form of 40 field objects drawn with each record's values, against
# Pango and cairo drawing the same rectangles and strings into an image.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_LAYOUT_DRAW REQUIRED IMPORTED_TARGET pangocairo)
if(TARGET qxpro40_lib)
  qx_bench(layout_draw_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layout_draw_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform PkgConfig::QX_BENCH_LAYOUT_DRAW)
  # Fontconfig, under Pango, keeps its configuration until the process ends.
  if(QX_BUILD_TESTS)
    set_tests_properties(layout_draw_bench PROPERTIES
                         ENVIRONMENT "QX_BENCH_QUICK=1;ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()
