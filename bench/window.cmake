# Update regions: random invalidations and validations of a window record
# against the same region arithmetic in pixman alone.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_WINDOW_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
qx_bench(window_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_bench.cpp
         LIBS QXTOOLS qxplatform PkgConfig::QX_BENCH_WINDOW_PIXMAN)
target_include_directories(window_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox)
