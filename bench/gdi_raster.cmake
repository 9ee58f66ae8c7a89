# Raster output against pixman (fills, block transfers, stretching) and
# cairo without antialiasing (lines, ellipses, polygons).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_RASTER REQUIRED IMPORTED_TARGET pixman-1 cairo)
qx_bench(gdi_raster_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gdi_raster_bench.cpp
         LIBS qxplatform PkgConfig::QX_BENCH_RASTER)
