# The editor drawing a view of styled text, and scrolling it by lines,
# against Pango and cairo drawing the same lines into an image surface.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_TEXT_DRAW REQUIRED IMPORTED_TARGET pangocairo)
qx_bench(text_draw_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_draw_bench.cpp
         LIBS QXTOOLS qxplatform PkgConfig::QX_BENCH_TEXT_DRAW)
target_include_directories(text_draw_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox
                                                   ${PROJECT_SOURCE_DIR}/platform)
# Fontconfig, under Pango, keeps its configuration until the process ends.
if(QX_BUILD_TESTS)
  set_tests_properties(text_draw_bench PROPERTIES
                       ENVIRONMENT "QX_BENCH_QUICK=1;ASAN_OPTIONS=detect_leaks=0")
endif()
