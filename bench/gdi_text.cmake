# Text output against cairo (cairo-ft, no antialiasing) and text measuring
# against FreeType alone, on 2,000 lines of 80 characters at 12 points.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft freetype2)
qx_bench(gdi_text_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gdi_text_bench.cpp
         LIBS qxplatform PkgConfig::QX_BENCH_CAIRO)
target_include_directories(gdi_text_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform)
