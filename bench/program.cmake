# The program's message loop against SDL's event queue; its start-up as a
# process until the first idle tick; on a desktop, its frame mapped against
# xmessage's window. Under ctest it runs in its own Xvfb when xvfb-run is
# there (without one, the desktop case reports itself skipped).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_PROGRAM_SDL2 IMPORTED_TARGET sdl2)
if(TARGET qxpro40 AND QX_BENCH_PROGRAM_SDL2_FOUND)
  qx_bench(program_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/program_bench.cpp
           LIBS qxpro40_lib QXTOOLS qxplatform PkgConfig::QX_BENCH_PROGRAM_SDL2)
  target_compile_definitions(program_bench PRIVATE QX_PROGRAM="$<TARGET_FILE:qxpro40>")
  add_dependencies(program_bench qxpro40 QXRSRC)
  if(TARGET qxdisplay_sdl)
    add_dependencies(program_bench qxdisplay_sdl)
  endif()
  qx_bench_under_xvfb(program_bench)
endif()
