# Numbers as display text and back through the calculations' conversions
# against snprintf("%.15g") and strtod on the same values.
if(TARGET qxpro40_lib)
  qx_bench(calc_formats_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calc_formats_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform)
endif()
