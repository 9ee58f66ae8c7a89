# Lines, shapes and polygons through a window port against cairo without
# antialiasing (thin lines stroked, swept lines' hexagons, ovals and polygons
# filled), rectangles against pixman_fill, region operations against
# pixman's regions, and lines against the same calls made directly on the
# port's DC.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_PORT_CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(QX_BENCH_PORT_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
qx_bench(port_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/port_bench.cpp
         LIBS QXTOOLS qxplatform PkgConfig::QX_BENCH_PORT_CAIRO PkgConfig::QX_BENCH_PORT_PIXMAN)
target_include_directories(port_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox)
