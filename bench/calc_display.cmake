# Numbers and dates shown in layout objects' display formats against ICU
# formatting the same texts (unum_formatDouble, udat_format).
find_package(ICU COMPONENTS uc i18n)
if(TARGET qxpro40_lib AND ICU_FOUND)
  qx_bench(calc_display_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calc_display_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform ICU::i18n ICU::uc)
  add_dependencies(calc_display_bench QXRSRC)
endif()
