# The SDL display back end against SDL alone presenting the same screen. It
# needs an X server: under ctest it runs in its own Xvfb when xvfb-run is
# there (without any, it reports itself skipped).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_SDL2 IMPORTED_TARGET sdl2)
if(QX_BENCH_SDL2_FOUND AND TARGET qxdisplay_sdl)
  qx_bench(display_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/display_bench.cpp
           LIBS qxplatform PkgConfig::QX_BENCH_SDL2)
  add_dependencies(display_bench qxdisplay_sdl)
  qx_bench_under_xvfb(display_bench)
endif()
