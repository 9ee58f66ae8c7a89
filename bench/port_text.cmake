# Text through a window port against cairo-ft (no antialiasing) drawing the
# same glyphs from the same file, and its measuring against FreeType alone.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_PORT_TEXT REQUIRED IMPORTED_TARGET cairo cairo-ft freetype2)
qx_bench(port_text_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/port_text_bench.cpp
         LIBS QXTOOLS qxplatform PkgConfig::QX_BENCH_PORT_TEXT)
target_include_directories(port_text_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox
                                                   ${PROJECT_SOURCE_DIR}/platform)
