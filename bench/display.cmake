# The SDL display back end against SDL alone presenting the same screen. It
# needs an X server: under ctest it runs in its own Xvfb when xvfb-run is
# there (without any, it reports itself skipped).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_SDL2 IMPORTED_TARGET sdl2)
if(QX_BENCH_SDL2_FOUND AND TARGET qxdisplay_sdl)
  qx_bench(display_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/display_bench.cpp
           LIBS qxplatform PkgConfig::QX_BENCH_SDL2)
  add_dependencies(display_bench qxdisplay_sdl)
  find_program(QX_XVFB_RUN xvfb-run)
  if(QX_BUILD_TESTS AND QX_XVFB_RUN)
    set_tests_properties(display_bench PROPERTIES DISABLED ON)
    add_test(NAME display_bench_xvfb
             COMMAND ${QX_XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                     $<TARGET_FILE:display_bench> --benchmark_min_time=0.001)
    set_tests_properties(display_bench_xvfb PROPERTIES LABELS "bench;display"
                         ENVIRONMENT "QX_BENCH_QUICK=1;ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()
