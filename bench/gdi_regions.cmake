# Regions and DIB conversion against pixman: union, intersection and
# difference of regions of 1,000 rectangles, and a 1024 x 768 24-bit DIB
# converted to 32-bit pixels.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
qx_bench(gdi_regions_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gdi_regions_bench.cpp
         LIBS qxplatform PkgConfig::QX_BENCH_PIXMAN)
