# The font preview cache: UpdateFontFile(1) building the previews of every
# face from an empty cache, against FreeType alone rendering the same names
# at the same size into one-bit buffers.
if(TARGET QXTOOLS)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(QX_BENCH_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  qx_bench(font_cache_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/font_cache_bench.cpp
           LIBS QXTOOLS qxplatform PkgConfig::QX_BENCH_FREETYPE)
  target_include_directories(font_cache_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox
                                                      ${PROJECT_SOURCE_DIR}/platform)
  add_dependencies(font_cache_bench QXRSRC)
endif()
