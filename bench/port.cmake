# Lines through a window port against cairo without antialiasing (thin lines
# stroked, swept lines' hexagons filled), and against the same calls made
# directly on the port's DC.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_PORT_CAIRO REQUIRED IMPORTED_TARGET cairo)
qx_bench(port_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/port_bench.cpp
         LIBS QXTOOLS qxplatform PkgConfig::QX_BENCH_PORT_CAIRO)
target_include_directories(port_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox)
