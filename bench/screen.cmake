# The composed screen and scrolling against pixman: composing 12 overlapping
# top-level windows, and ScrollWindowEx against pixman_blt.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_SCREEN_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
qx_bench(screen_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/screen_bench.cpp
         LIBS qxplatform PkgConfig::QX_BENCH_SCREEN_PIXMAN)
