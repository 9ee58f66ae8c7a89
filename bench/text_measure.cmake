# Styled text measured through the metric cache against FreeType alone, and
# drawn against cairo-ft with its own lines.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_TEXT_MEASURE REQUIRED IMPORTED_TARGET cairo cairo-ft freetype2)
qx_bench(text_measure_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_measure_bench.cpp
         LIBS QXTOOLS qxplatform PkgConfig::QX_BENCH_TEXT_MEASURE)
target_include_directories(text_measure_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox
                                                      ${PROJECT_SOURCE_DIR}/platform)
