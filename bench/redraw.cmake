# One field of the record shown changed again and again, each change
# brought to the screen by the record display's partial pass, against cairo
# and Pango redrawing the same field rectangle and text.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_REDRAW REQUIRED IMPORTED_TARGET pangocairo)
if(TARGET qxpro40_lib)
  qx_bench(redraw_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/redraw_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform PkgConfig::QX_BENCH_REDRAW)
  # Fontconfig, under Pango, keeps its configuration until the process ends.
  if(QX_BUILD_TESTS)
    set_tests_properties(redraw_bench PROPERTIES
                         ENVIRONMENT "QX_BENCH_QUICK=1;ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()
