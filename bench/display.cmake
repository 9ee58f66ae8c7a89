# The SDL display back end against SDL alone presenting the same screen
# (under an X server such as Xvfb; without one both halves are skipped).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_SDL2 IMPORTED_TARGET sdl2)
if(QX_BENCH_SDL2_FOUND AND TARGET qxdisplay_sdl)
  qx_bench(display_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/display_bench.cpp
           LIBS qxplatform PkgConfig::QX_BENCH_SDL2)
  add_dependencies(display_bench qxdisplay_sdl)
endif()
