# Style runs of a long text changed, typed into and cut, against Pango's
# attribute list doing the same work.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_PANGO REQUIRED IMPORTED_TARGET pango)
qx_bench(style_runs_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/style_runs_bench.cpp
         LIBS QXTOOLS qxplatform PkgConfig::QX_BENCH_PANGO)
target_include_directories(style_runs_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox)
